/*
 * Matches identification replies against one table of maker names and model prefixes for each
 * instrument kind; the three checks read the same rows but differ in how strictly they compare the
 * maker and the model.
 */
#include "app/instruments/instrument_identity.h"

namespace varnel {

namespace {

struct IdentityRow {
  InstrumentKind kind;
  std::string_view makers[3];
  std::string_view model_prefix;
};

// A row with fewer than three makers leaves the rest empty, so each check skips empty names,
// because every text starts with one.
constexpr IdentityRow kIdentities[] = {
    {InstrumentKind::kCalder, {"CALDERTEK", "Caldertek", "CALDER TEK"}, "600"},
    {InstrumentKind::kBrask, {"BRASK", "Brask"}, "2000"},
    {InstrumentKind::kPellam, {"Pellam Inc", "PELLAM"}, ""},  // the whole reply is the maker field
};

}  // namespace

bool identity_matches(InstrumentKind kind, std::string_view maker, std::string_view model) {
  for (const IdentityRow& row : kIdentities) {
    // The Pellam row's empty prefix lets any model pass, so only the maker decides.
    if (row.kind != kind || !model.starts_with(row.model_prefix)) continue;
    for (std::string_view name : row.makers)
      if (!name.empty() && maker.starts_with(name)) return true;
  }
  return false;
}

static const IdentityRow& row_of(InstrumentKind kind) {
  for (const IdentityRow& row : kIdentities)
    if (row.kind == kind) return row;
  // Reached only for a kind without a row; every enumerator has one.
  return kIdentities[0];
}

bool brask_identity_matches(std::string_view maker, std::string_view model) {
  const IdentityRow& row = row_of(InstrumentKind::kBrask);
  if (model.substr(0, 5) != row.model_prefix.substr(0, 5)) return false;
  for (std::string_view name : row.makers)
    if (!name.empty() && maker == name) return true;
  return false;
}

bool pellam_reply_names_maker(std::string_view reply) {
  for (std::string_view name : row_of(InstrumentKind::kPellam).makers)
    if (!name.empty() && reply.starts_with(name)) return true;
  return false;
}

}  // namespace varnel
