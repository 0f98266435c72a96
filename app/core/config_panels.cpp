// The settings shown on the panels of the mode on screen, taken into memory before
// varnel.cfg is written.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/aircraft_summary.h"
#include "app/core/config_file.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// The generator's serial link is fixed; the test sets' links are 8 data bits, no parity,
// one stop bit.
void set_link(InstrumentPortSettings& link, int32_t baud) {
  // A baud of 0 keeps the rate already read from the panel; only the framing is forced to 8-N-1.
  if (baud) link.baud_rate = baud;
  link.data_bits = 8;
  link.parity = 0;
  link.stop_bits = 1;
}

// Read order: the aircraft summary, Pellam port, generator IP and SBAS label, then whichever test
// set the instrument panel shows, then the latency filter flag.
void take_dynamic_panels() {
  read_aircraft_summary();
  const int p = panels.INST_SETUP;
  ui::get_value(p, INST_SETUP_PELLAMCOMMPORT, pellam_link.comm_port);
  ui::get_value(p, INST_SETUP_IPADDR, generator_settings.ip_address, sizeof generator_settings.ip_address);
  set_link(pellam_link, 4800);
  std::string sbas;
  ui::get_attribute(p, INST_SETUP_SBAS_STATE, ui::CtrlAttr::LabelText, sbas);
  // The SBAS label is stored uppercased; the cast to unsigned char keeps bytes above 0x7F from
  // reaching toupper as negative values.
  for (char& c : sbas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  copy_text(generator_settings.sbas, sbas);
  // The instrument panel edits one test set: "Brask" in app_settings.atc_generator selects
  // brask_link, and any other name selects calder_link.
  InstrumentPortSettings& test_set =
      std::strcmp(app_settings.atc_generator, "Brask") == 0 ? static_cast<InstrumentPortSettings&>(brask_link)
                                                             : calder_link;
  ui::get_value(p, INST_SETUP_COMMPORT, test_set.comm_port);
  ui::get_value(p, INST_SETUP_BAUDRATE, test_set.baud_rate);
  ui::get_value(p, INST_SETUP_RFPORT_ATC, test_set.port);
  ui::get_value(panels.LATENCY, LATENCY_FILTEREN, app_settings.filter_enable);
}

void take_static_panels() {
  ui::get_value(panels.CALDER, CALDER_COMMPORT, calder_link.comm_port);
  ui::get_value(panels.CALDER, CALDER_BAUDRATE, calder_link.baud_rate);
  set_link(calder_link, 0);
  ui::get_value(panels.BRASK, BRASK_COMMPORT, brask_link.comm_port);
  ui::get_value(panels.BRASK, BRASK_BAUDRATE, brask_link.baud_rate);
  set_link(brask_link, 0);
  ui::get_value(panels.CALDER, CALDER_RFPORT, calder_link.port);
  ui::get_value(panels.BRASK, BRASK_PORT, brask_link.port);
  std::string altitude;
  ui::get_attribute(panels.POSITION, POSITION_ALTREF, ui::CtrlAttr::LabelText, altitude);
  char* end = nullptr;
  // The altitude comes from the label's leading integer, so "1200 ft" gives 1200. A label without
  // leading digits, or a value outside int32_t, leaves altitude_ft unchanged.
  const long value = std::strtol(altitude.c_str(), &end, 10);
  if (end != altitude.c_str() && value >= INT32_MIN && value <= INT32_MAX)
    position_reference.altitude_ft = static_cast<int32_t>(value);
  read_aircraft_summary();
}

}  // namespace

// When neither the instrument setup nor the ADSB panel handle is set, nothing is taken and the
// records keep their values.
void take_settings_from_panels() {
  if (dynamic_panels_on_screen()) {
    if (panels.INST_SETUP) take_dynamic_panels();
  } else if (panels.ADSB) {
    take_static_panels();
  }
}

}  // namespace varnel
