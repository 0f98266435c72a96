// Which identification replies name which instrument: one table of maker names and model
// prefixes (the simulators answer with them).
#pragma once

#include <string_view>

namespace varnel {

enum class InstrumentKind { kCalder, kBrask, kPellam };

// The maker field begins with one of the kind's maker names (each compared over its own
// length) and the model field with its model prefix.
bool identity_matches(InstrumentKind kind, std::string_view maker, std::string_view model);

}  // namespace varnel
