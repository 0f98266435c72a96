/*
 * Defines the global settings records and gives indexed access to the summary texts in the order
 * of VARNEL_SUMMARY_TEXTS.
 */
#include "app/core/settings.h"

#include <iterator>

namespace varnel {

AppSettings app_settings;
InstrumentPortSettings calder_link;
BraskPortSettings brask_link;
InstrumentPortSettings pellam_link;
GeneratorSettings generator_settings;
PositionReference position_reference;
AircraftSummary aircraft_summary;
InstrumentIdentity instrument_identity;

char (&summary_text(AircraftSummary& s, std::size_t index))[100] {
#define VARNEL_FIELD(key, field) &s.field,
  char (*const texts[])[100] = {VARNEL_SUMMARY_TEXTS(VARNEL_FIELD)};
#undef VARNEL_FIELD
  static_assert(std::size(texts) == kSummaryTextCount);
  // An index past the list falls back to the first text, operator_.
  return *texts[index < kSummaryTextCount ? index : 0];
}

void reset_settings() {
  // Assigning {} value-initialises each record, zeroing every field.
  app_settings = {};
  calder_link = {};
  brask_link = {};
  pellam_link = {};
  generator_settings = {};
  position_reference = {};
  aircraft_summary = {};
  instrument_identity = {};
}

}  // namespace varnel
