/*
 * Callbacks of the dynamic set-up tab that keep the settings in step with its controls. The
 * test-set ring writes atc_generator, and choose_dynamic_test_set rebuilds the tab for that set.
 * Each link field writes its value into brask_link, calder_link or pellam_link, with the first two
 * chosen afresh from atc_generator on every event. Choosing "Auto" in either port ring starts a
 * port search and keeps the other ring's port.
 */
#include "app/instruments/dynamic/dynamic_setup.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/core/aircraft_summary.h"
#include "app/core/panels.h"
#include "app/core/serial_ports.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/page_helpers.h"
#include "app/instruments/static/port_search.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

InstrumentPortSettings& selected_link() {
  // Only the exact text "Brask" selects brask_link; any other name, empty included, selects
  // calder_link.
  return std::string_view(app_settings.atc_generator) == "Brask" ? static_cast<InstrumentPortSettings&>(brask_link)
                                                                   : calder_link;
}

// The generator's NMEA link is always 4800 baud, 8 data bits, no parity, 1 stop bit.
void generator_serial_defaults() {
  pellam_link.baud_rate = 4800;
  pellam_link.data_bits = 8;
  pellam_link.parity = 0;
  pellam_link.stop_bits = 1;
}

void read_ip_address(int panel) {
  // Every read of the address also sets pellam_link back to the fixed 4800-baud 8N1 framing.
  ui::get_value(panel, INST_SETUP_IPADDR, generator_settings.ip_address, sizeof generator_settings.ip_address);
  generator_serial_defaults();
}

void read_sbas(int panel) {
  std::string label;
  ui::get_attribute(panel, INST_SETUP_SBAS_STATE, ui::CtrlAttr::LabelText, label);
  // The SBAS setting is taken from the state control's label, upper-cased byte by byte.
  for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  copy_text(generator_settings.sbas, label);
}

// "Auto" chosen in one of the two port rings: both lists are filled again, the other
// ring keeps its port, this one shows "Auto" again and the search looks for its
// instrument. Until the search finds a port, the stored port stays "Auto".
void auto_port(int panel, int control, int other, int32_t& stored) {
  // The other ring's value is read before the lists are refilled and set back afterwards.
  const int kept = int_value_of(panel, other);
  fill_comm_port_lists();
  ui::set_value(panel, other, kept);
  ui::set_value(panel, control, AUTO_COMM_PORT);
  stored = AUTO_COMM_PORT;
  find_instrument_ports(0, panel, control);
}

}  // namespace

void choose_dynamic_test_set() {
  const int p = panels.INST_SETUP;
  const bool brask = std::strcmp(app_settings.atc_generator, "Brask") == 0;
  // An empty name becomes "Calder". Any other name that is not "Brask" is left as it is, and the
  // Calder is shown.
  if (!brask && app_settings.atc_generator[0] == '\0') copy_text(app_settings.atc_generator, "Calder");
  const InstrumentPortSettings& link = brask ? static_cast<const InstrumentPortSettings&>(brask_link) : calder_link;
  // Ring index 0 is the Brask and 1 the Calder. Both sets get RF-port items 0 and 1, and only the
  // Calder gets item 2, the coupler.
  ui::set_ctrl_index(p, INST_SETUP_ATC, brask ? 0 : 1);
  ui::clear_list(p, INST_SETUP_RFPORT_ATC);
  ui::insert_list_item(p, INST_SETUP_RFPORT_ATC, -1, "Direct", 0);
  ui::insert_list_item(p, INST_SETUP_RFPORT_ATC, -1, "Antenna", 1);
  if (!brask) ui::insert_list_item(p, INST_SETUP_RFPORT_ATC, -1, "Direct w/ Coupler", 2);
  ui::set_value(p, INST_SETUP_COMMPORT, link.comm_port);
  ui::set_value(p, INST_SETUP_BAUDRATE, link.baud_rate);
  ui::set_value(p, INST_SETUP_RFPORT_ATC, link.port);
  // The cable-loss button is visible only for the Brask, and the frame is drawn 118 high for the
  // Brask and 80 for the Calder.
  ui::set_attribute(p, INST_SETUP_CABLELOSS_BRASK, ui::CtrlAttr::Visible, brask ? 1 : 0);
  ui::set_attribute(p, INST_SETUP_DECORATION_9, ui::CtrlAttr::Height, brask ? 118 : 80);
}

int dynamic_inst_setup(int panel, int, int event, void*, int, int) {
  // Only a commit on INST_SETUP is handled; every other event returns 0 with nothing changed.
  if (event != ui::kEventCommit || panel != panels.INST_SETUP) return 0;
  std::string model;
  ui::get_value(panel, INST_SETUP_ATC, model);
  // atc_generator must be written before choose_dynamic_test_set runs, because that function reads
  // it.
  copy_text(app_settings.atc_generator, model);
  choose_dynamic_test_set();
  pellam_link.comm_port = int_value_of(panel, INST_SETUP_PELLAMCOMMPORT);
  read_ip_address(panel);
  read_sbas(panel);
  show_test_set_identity();
  return 0;
}

int read_dynamic_inst_setup(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit || panel != panels.INST_SETUP) return 0;
  switch (control) {
    case INST_SETUP_RFPORT_ATC:
      selected_link().port = int_value_of(panel, control);
      break;
    case INST_SETUP_COMMPORT:
      selected_link().comm_port = int_value_of(panel, control);
      // The port is stored first. When it is Auto, auto_port stores Auto again and starts the
      // search, keeping the Pellam ring's port.
      if (selected_link().comm_port == AUTO_COMM_PORT) auto_port(panel, control, INST_SETUP_PELLAMCOMMPORT, selected_link().comm_port);
      break;
    case INST_SETUP_BAUDRATE:
      selected_link().baud_rate = int_value_of(panel, control);
      break;
    case INST_SETUP_PELLAMCOMMPORT:
      pellam_link.comm_port = int_value_of(panel, control);
      if (pellam_link.comm_port == AUTO_COMM_PORT) auto_port(panel, control, INST_SETUP_COMMPORT, pellam_link.comm_port);
      break;
    case INST_SETUP_IPADDR:
      read_ip_address(panel);
      break;
    case INST_SETUP_SBAS_STATE:
      read_sbas(panel);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace varnel
