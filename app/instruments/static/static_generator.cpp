/*
 * Drives the GPS generator for a static test over two driver slots: slot 1 on Ethernet for
 * commands and state, and slot 2 on RS232 for the NMEA link. open_static_generator must succeed
 * before setup_static_scenario runs. setup_static_scenario keeps the user's settings across a
 * defaults load, sends the channel, clock, position and RF settings, and starts the simulation.
 * cancel_release_generator and ask_generator_continue end a run by releasing the generator; the
 * second does so only when the popup answer is 2. generator_running_flag records whether this code
 * has started or stopped the simulation.
 */
#include "app/instruments/static/static_generator.h"

#include <cstring>
#include <string>

#include "app/core/busy_lock.h"
#include "app/core/error_panel.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/generator/kept_settings.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/instrument_identity.h"
#include "app/instruments/page_helpers.h"
#include "app/instruments/settings/generator_settings.h"
#include "app/instruments/static/calder_prepare.h"
#include "app/instruments/static/port_search.h"
#include "app/instruments/static/static_progress.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr char kSerialFailedText[] = "Pellam serial port failed to initialize.";
constexpr char kEthernetFailedText[] = "Pellam ethernet failed to initialize.";

// The state read on slot 1 into state (cleared first); its status.
long read_state(char (&state)[200]) {
  // Cleared first so a failed read leaves an empty state, which simulation_running reads as not
  // running.
  state[0] = '\0';
  return check_status(PellamGen_read_Sim_TRun(1, state, sizeof state));
}

// Adapter with the signature the settings helpers call; the int argument is ignored.
long shown(long status, int) { return check_status(status); }

}  // namespace

bool simulation_running(std::string_view state) {
  // "Running" must end within the first 10 characters. Example: "Not Running" has it at index 4,
  // ending at 11, so it does not match.
  return contains_nocase(state.substr(0, std::min<std::size_t>(state.size(), 10)), "Running");
}

GeneratorOpen open_static_generator() {
  last_status = static_cast<int32_t>(
      PellamGen_init(1, kPellamModel, "", "", "ETHERNET", generator_settings.ip_address, ""));
  // A failed Ethernet open shows the address tried; slot 1 is left for the caller to close.
  if (last_status < 0) {
    show_error(-3);
    show_static_diagnostic(std::string(kEthernetFailedText) + "  " + generator_address_tried());
    return GeneratorOpen::kEthernetFailed;
  }
  char reply[200] = "";
  long s = PellamGen_read_IDN(1, reply, sizeof reply);
  // The identity query is retried once before its status is checked.
  if (s < 0) s = PellamGen_read_IDN(1, reply, sizeof reply);
  check_status(s);
  // The serial number is taken from the reply's third field, and only when the reply names the
  // maker.
  if (s >= 0 && pellam_reply_names_maker(reply)) {
    const ReplyFields& fields = split_reply_fields(reply);
    copy_text(instrument_identity.pellam_sn, fields.field[2]);
    ui::set_value(panels.SUMMARY, SUMMARY_PELLAMSN, instrument_identity.pellam_sn);
  }
  char state[200];
  // The same call starts a stopped simulation in setup_static_scenario; here it is sent only when
  // the state reads running, and the flag is cleared after 2 s.
  if (read_state(state) >= 0 && simulation_running(state)) {
    check_status(PellamGen_Sim_TRun(1));
    wait_seconds(2.0);
    generator_running_flag = 0;
  }
  const std::string port = std::to_string(pellam_link.comm_port);
  last_status = static_cast<int32_t>(PellamGen_init_Serial(2, kPellamModel, "", "", "RS232", port.c_str(), ""));
  if (last_status < 0) {
    show_error(-2);
    show_static_diagnostic(kSerialFailedText);
    return GeneratorOpen::kSerialFailed;
  }
  // The link answers with the generator's address.
  char address[100] = "";
  // Two tries. Each clears the buffer, so a failed read is judged as empty, and the reply counts
  // when it holds three dots and a line feed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    address[0] = '\0';
    PellamGen_read_IP(2, address, sizeof address);
    if (generator_link_reply(std::string_view(address, strnlen(address, sizeof address)))) return GeneratorOpen::kOk;
  }
  show_static_diagnostic(kSerialFailedText);
  return GeneratorOpen::kSerialFailed;
}

bool setup_static_scenario() {
  // The user's generator settings are read before File_Sett_Def loads the defaults and written
  // back afterwards, so the defaults do not replace them.
  KeptGeneratorSettings saved;
  keep_generator_settings(saved, shown, refresh_static_progress);
  if (setup_cancel_flag) {
    release_calder();
    release_generator();
    return false;
  }
  check_status(PellamGen_File_Sett_Def(1));
  const double t0 = sys::timer_seconds();
  // Gives the defaults load 10 s while keeping the progress shown; an abort cuts the wait short,
  // but the setup still continues.
  while (!abort_flag && sys::timer_seconds() - t0 < 10.0) {
    refresh_static_progress();
    wait_seconds(0.25);
  }
  restore_generator_settings(saved, shown, refresh_static_progress);
  const GeneratorSettings& g = generator_settings;
  check_status(PellamGen_Set_Sbas(1, g.sbas));
  check_status(PellamGen_Set_Chan_Dual_Gps(1, 10));
  refresh_static_progress();
  check_status(PellamGen_Set_Chan_Dual_Sbas(1, 2));
  check_status(PellamGen_Set_Chan_Single(1, 10));
  refresh_static_progress();
  check_status(PellamGen_Set_Channels_Apply(1));
  check_status(PellamGen_Setup_Clock(1, g.clock));
  refresh_static_progress();
  if (std::strcmp(g.clock, "USER") == 0) {
    check_status(PellamGen_Setup_Date(1, g.start_month, g.start_day, g.start_year));
    check_status(PellamGen_Setup_Time(1, g.start_hour, g.start_minute, g.start_second));
    refresh_static_progress();
  }
  check_status(PellamGen_Setup_Units(1, "METRIC"));
  // Units are set to metric just before, so the altitude held in feet is converted to metres.
  check_status(PellamGen_Sim_Alt(1, position_reference.altitude_ft / kFeetPerMetre));
  refresh_static_progress();
  check_status(PellamGen_Sim_Lat(1, position_reference.latitude_deg));
  check_status(PellamGen_Sim_Long(1, position_reference.longitude_deg));
  refresh_static_progress();
  check_status(PellamGen_Set_SType(1, "STATIC"));
  // rf_port 0 selects the direct port, which also turns digital noise on; any other value selects
  // the coupler with noise off.
  check_status(PellamGen_Set_RFPort(1, g.rf_port == 0 ? "DIRECT" : "COUPLER"));
  refresh_static_progress();
  check_status(PellamGen_Set_RFLevel(1, g.rf_level));
  check_status(PellamGen_Set_DigitalNoise(1, g.rf_port == 0 ? "ON" : "OFF"));
  refresh_static_progress();
  char state[200];
  // The simulation is started only if it is not already running; a failed state read starts
  // nothing and leaves the flag as it was.
  if (read_state(state) >= 0 && !simulation_running(state)) {
    check_status(PellamGen_Sim_TRun(1));
    generator_running_flag = 1;
  }
  return true;
}

void cancel_release_generator() {
  const double t0 = sys::timer_seconds();
  char state[200];
  read_state(state);
  // Polls every 2 s; with the 4 s limit that is at most about three reads, and the generator is
  // released either way.
  while (!abort_flag && !simulation_running(state) && sys::timer_seconds() - t0 < 4.0) {
    refresh_static_progress();
    read_state(state);
    wait_seconds(2.0);
  }
  release_generator();
}

void ask_generator_continue() {
  ui::hide_panel(panels.initializing_popup);
  {
    const DialogWait waiting(panels.PELLAMPOPUP);
    ui::display_panel(panels.PELLAMPOPUP);
    generator_popup_result = 0;
    while (!abort_flag && generator_popup_result == 0) ui::wait_for_events();
    ui::hide_panel(panels.PELLAMPOPUP);
  }
  // Only answer 2 releases the generator; 0 or any other value leaves the scenario running.
  if (generator_popup_result == 2) release_generator();
}

}  // namespace varnel
