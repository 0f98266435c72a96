/*
 * Finds the serial ports on which the test set (the Calder, or a Brask in dynamic mode) and the
 * Pellam generator answer, then checks the generator's network address. find_instrument_ports is
 * called either from a sequence, which searches everything that applies, or from a COM-port ring
 * set to AUTO, which searches only that ring's instrument under a progress dialog and can be
 * aborted. It takes the current mode's controls from page_of_mode, shows a busy popup, and runs
 * search_test_set, search_generator and network_check in that order. Each writes its outcome to
 * the page's diagnostic line and to the returned code. Found ports and baud rates go into the link
 * settings and the rings.
 */
#include "app/instruments/static/port_search.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/busy_lock.h"
#include "app/core/driver_binding.h"
#include "app/core/error_panel.h"
#include "app/core/helpers.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/serial_ports.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/command_table.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/instrument_identity.h"
#include "app/instruments/static/setup_busy.h"
#include "platform/ui/ui.h"

namespace varnel {

// Set when a generator answers with a valid address; the network check runs only while it is set.
int32_t generator_found_flag = 0;

namespace {

// Ports above this number are reported and skipped.
constexpr int kMaxComPort = 32;
// Tried in this order; each list starts with the default that apply_defaults gives that
// instrument.
constexpr long kBraskBauds[] = {19200, 115200, 9600, 38400, 57600};
constexpr long kCalderBauds[] = {115200, 9600, 19200, 38400, 57600};
// Where the static search's popup stands on its page: below the search's progress dialog.
constexpr int kSearchInitTop = 200, kSearchInitLeft = 200;

// The controls of the search in the current mode.
struct SearchPage {
  bool dynamic;
  int line_panel, line;                 // diagnostic line
  int test_set_panel, test_set_ring, baud_ring;
  int generator_panel, generator_ring, address;
};

// app_mode 1 selects the dynamic set-up page's controls and any other mode the static pages';
// find_instrument_ports reaches here only in mode 0 or 1.
SearchPage page_of_mode() {
  const PanelHandles& p = panels;
  if (app_settings.app_mode == 1)
    return {true,          p.DYNA_MAIN,  DYNA_MAIN_TEXTMSG,         p.INST_SETUP,     INST_SETUP_COMMPORT,
            INST_SETUP_BAUDRATE, p.INST_SETUP, INST_SETUP_PELLAMCOMMPORT, INST_SETUP_IPADDR};
  return {false, p.ADSB, ADSB_TEXTMSG, p.CALDER, CALDER_COMMPORT, CALDER_BAUDRATE, p.PELLAM, PELLAM_PELLAMCOMMPORT,
          PELLAM_IPADDR};
}

void set_line(const SearchPage& page, const std::string& text) { ui::set_value(page.line_panel, page.line, text); }

// Appends after "; " when the line holds something.
void append_line(const SearchPage& page, const std::string& text) {
  std::string line;
  ui::get_value(page.line_panel, page.line, line);
  // A line reading "Calder:  RS-232 found." gains "; " and the new text instead of being replaced.
  set_line(page, line.empty() ? text : line + "; " + text);
}

void invalid_port(const SearchPage& page, int port) {
  char text[96];
  std::snprintf(text, sizeof text, "COMM%d:  Serial port greater than %d is invalid.", port, kMaxComPort);
  set_line(page, text);
}

// Only zero fields are filled, so the operator's settings stay.
void apply_defaults(InstrumentPortSettings& link, int baud) {
  if (link.baud_rate == 0) link.baud_rate = baud;
  if (link.data_bits == 0) link.data_bits = 8;
  if (link.stop_bits == 0) link.stop_bits = 1;
}

struct Progress {
  bool shown;
  int step = 0, total = 1;
  void advance() {
    if (!shown || progress_state.handle <= 0) return;
    ++step;
    // The percentage is integer step*100/total: with 3 ports the test-set total is 15, and the
    // sixth port tried shows 40. Without a shown dialog, nothing is counted.
    ui::update_progress_dialog(progress_state.handle, step * 100 / (total > 0 ? total : 1));
  }
};

enum class PortStep { kCancelled, kSkip, kTry };

// Events at each port (the Abort button); a port beyond COM32 gets its message.
PortStep port_step(const SearchPage& page, bool ring, int index, int* port) {
  // Cancel is honoured only in ring searches; a sequence search runs to the end.
  ui::process_system_events();
  if (ring && setup_cancel_flag) return PortStep::kCancelled;
  *port = serial_port_list[index];
  // A port above COM32 replaces the diagnostic line with its message and is skipped.
  if (*port <= kMaxComPort) return PortStep::kTry;
  invalid_port(page, *port);
  return PortStep::kSkip;
}

bool try_calder(int port, long baud) {
  // The baud rate under test, with the Calder link's other serial settings.
  AtcCalder_init_Serial_Variables(1, baud, calder_link.data_bits, calder_link.parity, calder_link.stop_bits);
  const std::string text = std::to_string(port);
  if (AtcCalder_init(1, kCalderModel, "", "", "RS232", text.c_str(), "") < 0) {
    AtcCalder_close(1);
    return false;
  }
  CalderIdentity id{};
  // The identity read is retried once; the slot is closed whether or not the maker and model
  // match.
  if (AtcCalder_read_IDN(1, &id) < 0) AtcCalder_read_IDN(1, &id);
  const bool match = identity_matches(InstrumentKind::kCalder, id.maker, id.model);
  AtcCalder_close(1);
  return match;
}

bool try_brask(int port, long baud) {
  driver.Quorvin2_init_Serial_Variables(1, baud, brask_link.data_bits, brask_link.parity, brask_link.stop_bits);
  char text[16], model[] = "Brask", empty[] = "", bus[] = "RS232";
  std::snprintf(text, sizeof text, "%d", port);
  // The Brask is opened through the driver's function table on slot 1.
  if (driver.Quorvin2_init(1, model, empty, empty, bus, text, empty) < 0) {
    driver.Quorvin2_close(1);
    return false;
  }
  wait_seconds(0.5);
  // The export fills up to 99 characters of each text.
  char maker[100] = "", desc[100] = "", sn[100] = "", cmdset[100] = "";
  const bool match = driver.Quorvin2_read_IDN(1, maker, desc, sn, cmdset) >= 0 && brask_identity_matches(maker, desc);
  driver.Quorvin2_close(1);
  return match;
}

// Returns false when the operator cancelled (a ring search only).
bool search_test_set(const SearchPage& page, bool ring, Progress& progress, int* result) {
  // The Brask is searched only in dynamic mode with Brask chosen as generator; every other case
  // searches the Calder.
  const bool brask = page.dynamic && std::strcmp(app_settings.atc_generator, "Brask") == 0;
  InstrumentPortSettings& link = brask ? static_cast<InstrumentPortSettings&>(brask_link) : calder_link;
  apply_defaults(link, brask ? 19200 : 115200);
  // Replaces the ring search's total: five baud rates for each port.
  progress.total = 5 * serial_port_count;
  const long* bauds = brask ? kBraskBauds : kCalderBauds;
  int found_port = 0;
  long found_baud = 0;
  // Baud rates form the outer loop, so every port is tried at one rate before any port at the
  // next, and the first match ends both loops; with ports 3 and 5 the Calder order is 3 at 115200,
  // 5 at 115200, then 3 at 9600.
  for (int b = 0; b < 5 && !found_port; ++b) {
    for (int i = 0; i < serial_port_count && !found_port; ++i) {
      progress.advance();
      int port = 0;
      const PortStep step = port_step(page, ring, i, &port);
      if (step == PortStep::kCancelled) return false;
      if (step == PortStep::kSkip) continue;
      if (brask ? try_brask(port, bauds[b]) : try_calder(port, bauds[b])) {
        found_port = port;
        found_baud = bauds[b];
      }
    }
  }
  const char* name = brask ? "Brask" : "Calder";
  if (found_port) {
    // The found port and baud rate go into the link settings as well as the rings.
    link.comm_port = found_port;
    link.baud_rate = static_cast<int32_t>(found_baud);
    ui::set_value(page.test_set_panel, page.test_set_ring, found_port);
    ui::set_value(page.test_set_panel, page.baud_ring, static_cast<int>(found_baud));
    set_line(page, std::string(name) + ":  RS-232 found.");
  } else {
    set_line(page, std::string(name) + ":  RS-232 not found.  Refer to Troubleshooting Section of the manual.");
    *result = brask ? kPortSearchBraskNotFound : kPortSearchCalderNotFound;
    // Only dynamic mode raises the error panel; the static pages show the line alone.
    if (page.dynamic) show_error(brask ? -10 : -11);
  }
  return true;
}

// Asks the port's generator for its address twice at most; true with the address stored.
bool ask_address(int port) {
  char reply[50] = "";
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Slot 2 is the serial session that search_generator has just opened.
    PellamGen_read_IP(2, reply, sizeof reply);
    std::size_t length = 0;
    // Only the text before the line feed is kept as the address.
    if (generator_address_reply(std::string_view(reply, strnlen(reply, sizeof reply)), &length)) {
      bounded_copy(generator_settings.ip_address, sizeof generator_settings.ip_address, reply, length);
      pellam_link.comm_port = port;
      return true;
    }
  }
  return false;
}

bool search_generator(const SearchPage& page, bool ring, Progress& progress, int* result) {
  apply_defaults(pellam_link, 4800);
  int found_port = 0;
  // One pass over the ports at the link's baud rate; the first port whose generator gives a valid
  // address wins.
  for (int i = 0; i < serial_port_count && !found_port; ++i) {
    int port = 0;
    const PortStep step = port_step(page, ring, i, &port);
    if (step == PortStep::kCancelled) return false;
    if (step == PortStep::kSkip) continue;
    const std::string text = std::to_string(port);
    if (PellamGen_init_Serial(2, kPellamModel, "", "", "RS232", text.c_str(), "") < 0) {
      PellamGen_close(2);
      continue;
    }
    if (ask_address(port)) {
      found_port = port;
      generator_found_flag = 1;
    } else {
      // Progress moves only for ports that opened but gave no address.
      progress.advance();
    }
    PellamGen_close(2);
  }
  if (!found_port) {
    // Appended, so a test-set result already on the line stays.
    append_line(page, "Pellam:  RS-232 not found.  Refer to Troubleshooting Section of the manual.");
    *result = kPortSearchGeneratorNotFound;
    show_error(-12);
  } else {
    ui::set_value(page.generator_panel, page.address, generator_settings.ip_address);
    ui::set_value(page.generator_panel, page.generator_ring, found_port);
    // A found generator replaces the line, including any test-set result.
    set_line(page, "Pellam:  RS-232 found.");
  }
  return true;
}

void network_check(const SearchPage& page, int* result) {
  char id[200] = "";
  // Slot 1 over Ethernet, to the address that ask_address or the settings stored.
  const bool opened = PellamGen_init(1, kPellamModel, "", "", "ETHERNET", generator_settings.ip_address, "") >= 0;
  if (!opened) {
    show_error(-3);
  } else if (PellamGen_read_IDN(1, id, sizeof id) < 0) {
    PellamGen_read_IDN(1, id, sizeof id);
  }
  if (!pellam_reply_names_maker(id)) {
    append_line(page, std::string("Pellam:  Network setting problem.  Refer to Troubleshooting Section of the manual.") +
                          (opened ? "" : "  " + generator_address_tried()));
    *result = kPortSearchNetworkFailed;
    show_error(-13);
  } else {
    append_line(page, "Pellam:  IP Address found.");
  }
  // Slot 1 is closed in every case.
  PellamGen_close(1);
}

// A number of the address: 1 to 3 digits, no leading zero, at most 255.
bool address_number(std::string_view text) {
  // "0" and "255" pass; "01", "256", "" and "1a" fail.
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v <= 255;
}

}  // namespace

bool generator_address_reply(std::string_view reply, std::size_t* length) {
  const std::size_t lf = reply.find('\n');
  if (lf == std::string_view::npos) return false;
  std::string_view address = reply.substr(0, lf);
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = address.find('.');
    // The first three parts must end in a dot and the fourth must not.
    if ((i < 3) != (dot != std::string_view::npos)) return false;
    if (!address_number(address.substr(0, dot))) return false;
    address = i < 3 ? address.substr(dot + 1) : std::string_view{};
  }
  *length = lf;
  return true;
}

bool generator_link_reply(std::string_view reply) {
  // Looser than generator_address_reply: three dots and a line feed anywhere, with no check of the
  // numbers.
  return std::count(reply.begin(), reply.end(), '.') >= 3 && reply.find('\n') != std::string_view::npos;
}

int find_instrument_ports(int from_sequence, int panel, int control) {
  // from_sequence 0 means the call came from a ring; the progress dialog, the cancel checks and
  // the ring tests below apply only then.
  const bool ring = from_sequence == 0;
  if (ring) {
    progress_state.progress_step = 0;
    progress_state.progress_total = 32;
    ui::process_system_events();
  }
  // No ports, or a mode other than 0 or 1, returns kPortSearchOk before any dialog is made.
  if (serial_port_count <= 0 || (app_settings.app_mode != 0 && app_settings.app_mode != 1)) return kPortSearchOk;
  const SearchPage page = page_of_mode();
  Progress progress{ring};
  auto discard_progress = [&] {
    if (ring && progress_state.handle > 0) ui::discard_progress_dialog(progress_state.handle);
    if (ring) progress_state.handle = 0;
  };
  if (ring) {
    // Any older dialog is discarded before a new one is created.
    discard_progress();
    progress_state.handle = ui::create_progress_dialog("Finding Port", "Percent Complete", false, "");
    if (progress_state.handle > 0) ui::set_panel_position(progress_state.handle, 180, 345);
    // search_test_set sets its own total; this one stays for a search of the generator alone.
    progress.total = serial_port_count;
  }

  auto ring_is_auto = [](int p, int c) {
    int value = 0;
    ui::get_value(p, c, value);
    return value == AUTO_COMM_PORT;
  };
  // A sequence search always looks for the test set; a ring search does so only when the committed
  // control is the test-set ring and it is on AUTO.
  const bool test_set = !ring || (panel == page.test_set_panel && control == page.test_set_ring &&
                                  ring_is_auto(page.test_set_panel, page.test_set_ring));
  // The generator is searched in dynamic mode, or on the static pages when it is not running and
  // position_source is 1.
  const bool generator_applies =
      page.dynamic || (!generator_running_flag && generator_settings.position_source == 1);
  bool generator = false;
  if (generator_applies) {
    if (!ring) {
      generator = true;
    } else if (!test_set) {
      if (!ring_is_auto(page.generator_panel, page.generator_ring)) {
        discard_progress();
        return kPortSearchOk;
      }
      generator = panel == page.generator_panel && control == page.generator_ring;
    }
  }
  if (!test_set && !generator) {
    discard_progress();
    return kPortSearchOk;
  }

  // The initializing popup and the lock.
  set_line(page, "");
  int popup = panels.initializing_popup;
  if (page.dynamic) {
    show_dynamic_initializing(ring);
    set_dynamic_setup_busy(1);
  } else {
    // The static popup is loaded onto the BRASK page when Brask is the chosen generator, otherwise
    // onto CALDER, and replaces any earlier popup.
    const bool brask_page = std::strcmp(app_settings.atc_generator, "Brask") == 0;
    if (popup > 0) ui::discard_panel(popup);
    popup = ui::load_panel(brask_page ? panels.BRASK : panels.CALDER, kInstrumentUir, STATICINIT);
    panels.initializing_popup = popup > 0 ? popup : 0;
    if (popup <= 0) {
      discard_progress();
      // A popup that fails to load ends the search with that page's not-found code.
      return brask_page ? kPortSearchBraskNotFound : kPortSearchCalderNotFound;
    }
    ui::set_panel_position(popup, kSearchInitTop, kSearchInitLeft);
    ui::set_value(popup, STATICINIT_DESC, "Initializing...");
    ui::set_attribute(popup, STATICINIT_ABORT, ui::CtrlAttr::Visible, 1);
    ui::display_panel(popup);
    set_ui_busy(1);
  }
  ui::process_system_events();

  int result = kPortSearchOk;
  // A dynamic ring search cancelled while its popup came up skips the search but still releases
  // the lock below.
  bool go_on = !(page.dynamic && ring && setup_cancel_flag);
  if (go_on) {
    // Ports are tried in ascending number.
    std::qsort(serial_port_list, static_cast<std::size_t>(serial_port_count), sizeof serial_port_list[0],
               compare_ints);
    if (test_set) go_on = search_test_set(page, ring, progress, &result);
    if (go_on && generator) go_on = search_generator(page, ring, progress, &result);
    // The network check follows only a generator search in this call, and only with
    // generator_found_flag set.
    if (go_on && generator && generator_found_flag) network_check(page, &result);
  }

  // The popup and the busy lock are released on every path from here, cancelled or not.
  ui::hide_panel(popup);
  if (page.dynamic)
    set_dynamic_setup_busy(0);
  else
    set_ui_busy(0);
  if (setup_cancel_flag) set_line(page, "Diagnostic Message:  Port search was aborted.");
  if (ring) {
    discard_progress();
    // Only ring searches clear the cancel flag; a sequence leaves it for its caller.
    setup_cancel_flag = 0;
  }
  return result;
}

int static_auto_config(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  const bool calder_ring = panel == panels.CALDER && control == CALDER_COMMPORT;
  const bool generator_ring = panel == panels.PELLAM && control == PELLAM_PELLAMCOMMPORT;
  if (!calder_ring && !generator_ring) return 0;
  int value = 0;
  ui::get_value(panel, control, value);
  if (value != AUTO_COMM_PORT) return 0;
  const int other_panel = calder_ring ? panels.PELLAM : panels.CALDER;
  const int other_ring = calder_ring ? static_cast<int>(PELLAM_PELLAMCOMMPORT) : static_cast<int>(CALDER_COMMPORT);
  int other = 0;
  ui::get_value(other_panel, other_ring, other);
  // The other ring's value is read before the lists are refilled and set again after, and this
  // ring is put back on AUTO, so both keep their choices across the refill.
  fill_comm_port_lists();
  ui::set_value(other_panel, other_ring, other);
  ui::set_value(panel, control, AUTO_COMM_PORT);
  // 0 makes this a ring search for the committed control.
  find_instrument_ports(0, panel, control);
  return 0;
}

int autoconfig_toggle(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  if ((panel == panels.CALDER && control == CALDER_STATAUTOCONFIG) ||
      (panel == panels.BRASK && control == BRASK_STATAUTOCONFIG)) {
    // The static flag is shared by the Calder and Brask pages, so both check boxes are set from
    // it.
    app_settings.static_auto_config = app_settings.static_auto_config ? 0 : 1;
    ui::set_value(panels.CALDER, CALDER_STATAUTOCONFIG, app_settings.static_auto_config);
    ui::set_value(panels.BRASK, BRASK_STATAUTOCONFIG, app_settings.static_auto_config);
  } else if (panel == panels.INST_SETUP && control == INST_SETUP_DYNAAUTOCONFIG) {
    app_settings.dynamic_auto_config = app_settings.dynamic_auto_config ? 0 : 1;
    ui::set_value(panels.INST_SETUP, INST_SETUP_DYNAAUTOCONFIG, app_settings.dynamic_auto_config);
  }
  return 0;
}

int user_dynamic_intervention_done(int panel, int control, int event, void*, int, int) {
  // Only the DYNAINTER OK button raises popup_done_flag; every other event leaves it unchanged.
  if (event == ui::kEventCommit && panel == panels.DYNAINTER && control == DYNAINTER_OK) popup_done_flag = 1;
  return 0;
}

}  // namespace varnel
