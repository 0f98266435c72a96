/*
 * Defines the four decoded-parameter stores, the bounded record lookup, zeroing of the record
 * arrays, and the capped text copy. Each store sets how many position and misc records it uses,
 * and record() checks an index against those counts, so lookups past them return nullptr.
 */
#include "app/capture/param_store.h"

#include <cstring>

namespace varnel {

// The ADS-B airborne store uses all 15 position records but only 4 misc records, so record()
// cannot reach the movement record here.
DecodedParamStore adsb_airborne_store{{}, {}, {}, {}, {}, kPositionRecords, kMiscRecords - 1};
DecodedParamStore adsb_surface_store{{}, {}, {}, {}, {}, kPositionRecords, kMiscRecords};
// Both UAT stores drop the last position record (UF4 altitude), leaving 14, and use 4 misc
// records.
DecodedParamStore uat_airborne_store{{}, {}, {}, {}, {}, kPositionRecords - 1, kMiscRecords - 1};
DecodedParamStore uat_surface_store{{}, {}, {}, {}, {}, kPositionRecords - 1, kMiscRecords - 1};

DecodedParam* DecodedParamStore::record(ParamGroup group, int index) {
  // The bound is the count in use, not the array size. For a UAT store, Position index 14 yields
  // nullptr although the array has 15 slots.
  const auto pick = [index](DecodedParam* records, int count) { return index >= 0 && index < count ? records + index : nullptr; };
  switch (group) {
    case ParamGroup::Address: return pick(address_group, kAddressRecords);
    case ParamGroup::Physical: return pick(physical_group, kPhysicalRecords);
    case ParamGroup::Position: return pick(position_group, position_count);
    case ParamGroup::Quality: return pick(quality_group, kQualityRecords);
    case ParamGroup::Misc: return pick(misc_group, misc_count);
  }
  return nullptr;
}

void DecodedParamStore::clear() {
  std::memset(address_group, 0, sizeof address_group);
  std::memset(physical_group, 0, sizeof physical_group);
  std::memset(position_group, 0, sizeof position_group);
  std::memset(quality_group, 0, sizeof quality_group);
  std::memset(misc_group, 0, sizeof misc_group);
}

// Cut to the field; copied by length, as callers hand longer texts on purpose.
void set_param_text(DecodedParam& param, const char* text) {
  // strnlen stops at 49 characters, which leaves room for the terminator in the 50-byte field. A
  // 60-character text keeps its first 49.
  const std::size_t n = strnlen(text, sizeof param.text - 1);
  std::memcpy(param.text, text, n);
  param.text[n] = '\0';
}

}  // namespace varnel
