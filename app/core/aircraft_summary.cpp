/*
 * Moves the aircraft summary texts and the test-set identities between memory (aircraft_summary,
 * instrument_identity) and the summary forms. read_aircraft_summary uses dynamic_panels_on_screen
 * to choose between the dynamic form AC_SUMMARY and the static form SUMMARY, then reads each text
 * into its buffer. The show functions write the same buffers back, either to AC_SUMMARY and report
 * page 2 or to SUMMARY and the position pages. Each field is addressed by its index i in record
 * order: summary_text(aircraft_summary, i) gives the buffer, and the control is the form's first
 * summary enumeration plus i, or kRepPg2Fields[i] for report page 2. The Brask or Calder choice is
 * taken from app_settings.atc_generator each time it is needed.
 */
#include "app/core/aircraft_summary.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// The nineteen summary texts on each form, in the order of the records.
constexpr int kRepPg2Fields[kSummaryTextCount] = {
    REP_PG2_OPERATOR,    REP_PG2_TYPEAC,  REP_PG2_ENGINETYPE, REP_PG2_CERTIFICATION, REP_PG2_AIRWORTHINESS,
    REP_PG2_CERTDATE,    REP_PG2_EXPIRATION, REP_PG2_CLASSIFICATION, REP_PG2_MAKE,  REP_PG2_YEAR,
    REP_PG2_MODEL,       REP_PG2_SERIAL,  REP_PG2_REGISTRATION, REP_PG2_OWNER,     REP_PG2_STREET1,
    REP_PG2_STREET2,     REP_PG2_CITY,    REP_PG2_STATE,      REP_PG2_ZIP};
// The form enumerations list the nineteen fields first, in record order.
int summary_field(int i) { return SUMMARY_OPERATOR + i; }
// The dynamic form follows the same rule: i = 0 gives AC_SUMMARY_OPERATOR and i = 18 gives its zip
// field.
int ac_summary_field(int i) { return AC_SUMMARY_OPERATOR + i; }

// The array's own size N is passed as the limit, and a plain pointer cannot bind to the
// reference-to-array parameter, so each call names a real buffer with a known size.
template <std::size_t N>
void read_text(int panel, int control, char (&dst)[N]) {
  ui::get_value(panel, control, dst, N);
}

// The match is exact and case-sensitive; any other generator name, an empty one included, selects
// the Calder fields everywhere below.
bool brask_selected() { return std::strcmp(app_settings.atc_generator, "Brask") == 0; }

}  // namespace

void read_aircraft_summary() {
  InstrumentIdentity& id = instrument_identity;
  if (dynamic_panels_on_screen()) {
    const int p = panels.AC_SUMMARY;
    for (std::size_t i = 0; i < kSummaryTextCount; ++i)
      read_text(p, ac_summary_field(static_cast<int>(i)), summary_text(aircraft_summary, i));
    // The ATC serial number and expiry go into the selected generator's fields only; the other
    // generator's values in memory stay as they were.
    read_text(p, AC_SUMMARY_ATCSN, brask_selected() ? id.brask_sn : id.calder_sn);
    read_text(p, AC_SUMMARY_ATCEXP, brask_selected() ? id.brask_exp : id.calder_exp);
    read_text(p, AC_SUMMARY_PELLAMSN, id.pellam_sn);
    read_text(p, AC_SUMMARY_PELLAMEXP, id.pellam_exp);
    // In dynamic mode the auto-config flag comes from the instrument-setup panel, not from
    // AC_SUMMARY.
    ui::get_value(panels.INST_SETUP, INST_SETUP_DYNAAUTOCONFIG, app_settings.dynamic_auto_config);
  } else {
    const int p = panels.SUMMARY;
    for (std::size_t i = 0; i < kSummaryTextCount; ++i)
      read_text(p, summary_field(static_cast<int>(i)), summary_text(aircraft_summary, i));
    // Static mode takes its auto-config flag from the CALDER panel and always reads the ATC fields
    // into the Calder slots, whatever atc_generator holds.
    ui::get_value(panels.CALDER, CALDER_STATAUTOCONFIG, app_settings.static_auto_config);
    read_text(p, SUMMARY_ATCSN, id.calder_sn);
    read_text(p, SUMMARY_ATCEXP, id.calder_exp);
    read_text(p, SUMMARY_PELLAMSN, id.pellam_sn);
    read_text(p, SUMMARY_PELLAMEXP, id.pellam_exp);
  }
}

// The flight ID and tail number are shown as button label text, not as values. Every summary text
// goes to report page 2 and to the form under the same index.
void show_aircraft_summary() {
  const int form = panels.AC_SUMMARY;
  const int page = panels.REP_PG2;
  const AircraftSummary& s = aircraft_summary;
  const InstrumentIdentity& id = instrument_identity;
  ui::set_value(form, AC_SUMMARY_MILITARY, s.military);
  // Visibility is set from s.military before the labels are written, so with military 0 the
  // flight-ID and tail-number buttons are filled but stay hidden.
  show_military_fields(s.military);
  ui::set_attribute(form, AC_SUMMARY_FLTID, ui::CtrlAttr::LabelText, s.flight_id);
  ui::set_attribute(form, AC_SUMMARY_TAILNUMBER, ui::CtrlAttr::LabelText, s.tail_number);
  for (std::size_t i = 0; i < kSummaryTextCount; ++i) {
    const char* text = summary_text(aircraft_summary, i);
    ui::set_value(page, kRepPg2Fields[i], text);
    ui::set_value(form, ac_summary_field(static_cast<int>(i)), text);
  }
  // The ATC captions and values depend on the selected generator, so show_test_set_identity writes
  // them; the Pellam captions are fixed, so only their values are written here.
  show_test_set_identity();
  ui::set_value(page, REP_PG2_PELLAMSN, id.pellam_sn);
  ui::set_value(form, AC_SUMMARY_PELLAMSN, id.pellam_sn);
  ui::set_value(page, REP_PG2_PELLAMEXP, id.pellam_exp);
  ui::set_value(form, AC_SUMMARY_PELLAMEXP, id.pellam_exp);
}

void show_test_set_identity() {
  const int form = panels.AC_SUMMARY;
  const int page = panels.REP_PG2;
  const InstrumentIdentity& id = instrument_identity;
  const bool brask = brask_selected();
  const char* sn_caption = brask ? "Brask Serial Number:" : "Calder Serial Number:";
  ui::set_value(page, REP_PG2_TEXTMSG_44, sn_caption);
  ui::set_value(form, AC_SUMMARY_TEXTMSG_13, sn_caption);
  ui::set_value(page, REP_PG2_ATCSN, brask ? id.brask_sn : id.calder_sn);
  ui::set_value(form, AC_SUMMARY_ATCSN, brask ? id.brask_sn : id.calder_sn);
  ui::set_value(form, AC_SUMMARY_TEXTMSG_15, brask ? "Brask Cal Exp Date:" : "Calder Cal Exp Date:");
  ui::set_value(page, REP_PG2_ATCEXP, brask ? id.brask_exp : id.calder_exp);
  ui::set_value(form, AC_SUMMARY_ATCEXP, brask ? id.brask_exp : id.calder_exp);
}

void show_military_fields(int military) {
  // Any nonzero value counts as military; 0 hides the four AC_SUMMARY controls and the report page
  // 1 note together.
  const int visible = military != 0;
  for (int c : {AC_SUMMARY_FLTID, AC_SUMMARY_TAILNUMBER, AC_SUMMARY_TEXTMSG_27, AC_SUMMARY_TEXTMSG_28})
    ui::set_attribute(panels.AC_SUMMARY, c, ui::CtrlAttr::Visible, visible);
  ui::set_attribute(panels.REP_PG1, REP_PG1_TEXTMSG_22, ui::CtrlAttr::Visible, visible);
}

// Static mode always shows the Calder captions. The Pellam captions and values are written only
// when position_source is nonzero; with 0 those controls keep whatever they showed before.
void show_static_summary() {
  const int p = panels.SUMMARY;
  const InstrumentIdentity& id = instrument_identity;
  for (std::size_t i = 0; i < kSummaryTextCount; ++i)
    ui::set_value(p, summary_field(static_cast<int>(i)), summary_text(aircraft_summary, i));
  ui::set_value(p, SUMMARY_TEXTMSG_13, "Calder Serial Number:");
  ui::set_value(p, SUMMARY_TEXTMSG_15, "Calder Cal Exp Date:");
  ui::set_value(p, SUMMARY_ATCSN, id.calder_sn);
  ui::set_value(p, SUMMARY_ATCEXP, id.calder_exp);
  if (generator_settings.position_source != 0) {
    ui::set_value(p, SUMMARY_TEXTMSG_17, "Pellam Serial Number:");
    ui::set_value(p, SUMMARY_TEXTMSG_16, "Pellam Cal Exp Date:");
    ui::set_value(p, SUMMARY_PELLAMSN, id.pellam_sn);
    ui::set_value(p, SUMMARY_PELLAMEXP, id.pellam_exp);
  }
  show_static_reference_position();
}

void show_static_reference_position() {
  // The altitude is written as a plain integer. Latitude and longitude both go through
  // format_lat_lon, with 0 passed for latitude and 1 for longitude.
  const std::string altitude = std::to_string(position_reference.altitude_ft);
  const std::string latitude = format_lat_lon(position_reference.latitude_deg, 0);
  const std::string longitude = format_lat_lon(position_reference.longitude_deg, 1);
  const struct {
    int panel, altitude, latitude, longitude;
  } targets[] = {{panels.POSITION, POSITION_ALTREF, POSITION_LATITUDE, POSITION_LONGITUDE},
                 {panels.POS_GND, POS_GND_ALTREF, POS_GND_LATITUDE, POS_GND_LONGITUDE},
                 {panels.PELLAM, PELLAM_ALTITUDE, PELLAM_LATITUDE, PELLAM_LONGITUDE}};
  // The same three strings become the button labels on the airborne position page, the ground
  // position page and the generator page.
  for (const auto& t : targets) {
    ui::set_attribute(t.panel, t.altitude, ui::CtrlAttr::LabelText, altitude);
    ui::set_attribute(t.panel, t.latitude, ui::CtrlAttr::LabelText, latitude);
    ui::set_attribute(t.panel, t.longitude, ui::CtrlAttr::LabelText, longitude);
  }
}

}  // namespace varnel
