// Which identification replies name which instrument: one table of maker names and model
// prefixes (the simulators answer with them).
#pragma once

#include <string_view>

namespace varnel {

enum class InstrumentKind { kCalder, kBrask, kPellam };

// The maker field begins with one of the kind's maker names (each compared over its own
// length) and the model field with its model prefix.
bool identity_matches(InstrumentKind kind, std::string_view maker, std::string_view model);
// The Brask's rule: the maker field is one of its names exactly, and the model field's
// first five characters are those of its model identifier.
bool brask_identity_matches(std::string_view maker, std::string_view model);
// The reply begins with one of the generator maker's names (each over its full length).
bool pellam_reply_names_maker(std::string_view reply);

}  // namespace varnel
