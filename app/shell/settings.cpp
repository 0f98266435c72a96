/*
 * Holds the program-wide settings records as globals and gives indexed access to the aircraft
 * summary's text fields; reset_settings value-initializes every record.
 */
#include "app/shell/settings.h"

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
  char (*const texts[kSummaryTextCount])[100] = {
      &s.operator_, &s.type,   &s.engine, &s.certification, &s.airworthiness, &s.cert_date, &s.expiration,
      &s.classification, &s.make, &s.year, &s.model, &s.serial, &s.registration, &s.owner,
      &s.street, &s.street2, &s.city, &s.state, &s.zip};
  // An index at or past kSummaryTextCount falls back to index 0, the operator_ text, instead of
  // reading past the table.
  return *texts[index < kSummaryTextCount ? index : 0];
}

void reset_settings() {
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
