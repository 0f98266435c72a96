/*
 * Waits for a usable GPS position fix in the aircraft's own reports. 1090 squitters from the
 * Calder's history buffer, or UAT monitor replies, are parsed for their NIC, and each rating
 * drives the CALDER page's fix lamp and the diagnostic line. A FixState passed through each wait
 * loop holds the latest NIC and the times that decide acceptance and the 30 s no-fix notice.
 * wait_for_gps_fix picks the loop by link and relabels the initializing popup's Abort button as
 * Skip for the wait. get_reply_field splits the comma-separated Calder replies.
 */
#include "app/instruments/static/gps_fix.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/capture/capture_text.h"
#include "app/core/driver_binding.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/dynamic/squitter_log.h"
#include "app/instruments/page_helpers.h"
#include "app/instruments/static/calder_prepare.h"
#include "app/instruments/static/static_progress.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// Means no NIC was read in the current poll; it lies outside 0 to 11, so it rates as no fix.
constexpr int kNoNic = -99999;
constexpr char kNoFix[] = "No GPS Position Fix";
constexpr char kFix[] = "GPS Position Fix";
constexpr char kGnss[] = "Altitude source is GNSS";

struct FixState {
  int nic = kNoNic;
  // Time of the last rated NIC, or of the start; the no-fix notice waits 30 s from it.
  double t_fix = 0;
  // Start of the current unbroken run of NIC 7 to 11; 0 means no run.
  double good_since = 0;
  // Set once that run exceeds 10 s; it ends the wait.
  bool accepted = false;
  double t_monitor = 0;
};

bool rated(int nic) { return nic >= 0 && nic <= 11; }

void show_fix_lamp(int colour, const char* label) { set_lamp(panels.CALDER, CALDER_GPSFIX, colour, label); }

void rate(FixState& f) {
  const double now = sys::timer_seconds();
  if (f.nic >= 7 && f.nic <= 11) {
    show_fix_lamp(ui::kGreen, kFix);
    f.t_fix = now;
    show_static_diagnostic("");
    // A run is accepted only while good ratings keep coming: NIC 9 at 100 s starts it and another
    // at 110.5 s accepts it; a NIC from 0 to 6 or an unrated value in between ends it.
    if (f.good_since == 0)
      f.good_since = now;
    else if (now - f.good_since > 10.0)
      f.accepted = true;
  } else if (rated(f.nic)) {
    show_fix_lamp(kLampYellow, kFix);
    f.t_fix = now;
    show_static_diagnostic("");
    f.good_since = 0;
  } else {
    show_fix_lamp(ui::kRed, kNoFix);
    f.good_since = 0;
  }
}

void gnss_notice(int nic) {
  if (nic >= 0 && nic <= 6)
    show_static_diagnostic(
        "Diagnostic Message:  Poor GPS Position fix.  Altitude source is GNSS.  Barometric altitude may not "
        "be present.");
  else if (rated(nic))
    show_static_diagnostic(
        "Diagnostic Message:  Altitude source is GNSS.  Barometric altitude may not be present.");
  else
    show_static_diagnostic(
        "Diagnostic Message:  No GPS Position fix.  Altitude source is GNSS.  Barometric altitude may not be "
        "present.");
}

void no_fix_notice(const FixState& f) {
  // Nothing is shown within 30 s of the last rated NIC, or after acceptance.
  if (f.accepted || sys::timer_seconds() - f.t_fix <= 30.0) return;
  if (!rated(f.nic)) show_fix_lamp(ui::kRed, kNoFix);
  std::string line;
  ui::get_value(panels.ADSB, ADSB_TEXTMSG, line);
  // Whether the ADSB page's line already mentions GNSS altitude decides which notice fits.
  const bool gnss = line.find(kGnss) != std::string::npos;
  // GNSS with no NIC or a poor one gets the GNSS wording; without GNSS, NIC 0 to 6 reads as poor
  // and anything else as no fix.
  if (gnss && !rated(f.nic))
    gnss_notice(f.nic);
  else if (gnss && f.nic <= 6)
    gnss_notice(f.nic);
  else if (rated(f.nic) && f.nic <= 6)
    show_static_diagnostic("Diagnostic Message:  Poor GPS Position fix.");
  else
    show_static_diagnostic("Diagnostic Message:  No GPS Position fix.");
}

void show_elapsed(const FixState& f) {
  char text[32];
  format_elapsed_time(sys::timer_seconds() - f.t_monitor, text);
  ui::set_value(panels.CALDER, CALDER_TESTTIME, text);
}

bool stop(const FixState& f) { return abort_flag || setup_cancel_flag || f.accepted; }

// Decodes one 112-bit squitter and rates its NIC; a GNSS-height position gives the notice.
void rate_squitter(FixState& f, std::string_view message) {
  char me[15];
  // A 112-bit squitter is 28 hex digits; skipping the 8 digits of its first 32 bits leaves the
  // 14-digit, 56-bit ME field.
  std::memcpy(me, message.data() + 8, 14);
  me[14] = '\0';
  if (driver.Quorvin2_Parse_MS_MB_Field_GICB) driver.Quorvin2_Parse_MS_MB_Field_GICB(5, me, decode_text);
  const std::string_view text(decode_text, strnlen(decode_text, kDecodeTextSize));
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    // Only the first NIC= in the decoded text is used, in any letter case; a value without digits
    // rates as kNoNic.
    if (strncasecmp(text.data() + i, "NIC=", 4) != 0) continue;
    char* end = nullptr;
    const char* value = text.data() + i + 4;
    const long n = std::strtol(value, &end, 10);
    f.nic = end != value ? static_cast<int>(n) : kNoNic;
    rate(f);
    break;
  }
  const std::size_t tc_at = text.find("Type Code=");
  if (tc_at == std::string_view::npos) return;
  int tc = 99;
  const std::size_t paren = text.find('(', tc_at);
  // The number sits between "Type Code=" (10 characters) and the next '('; "Type Code=20 (" gives
  // 20. Without a '(' tc stays 99, which gives no notice.
  if (paren != std::string_view::npos) tc = std::atoi(std::string(text.substr(tc_at + 10, paren - tc_at - 10)).c_str());
  // Type codes 20 to 22 are airborne positions with GNSS height.
  if (tc >= 20 && tc <= 22) gnss_notice(f.nic);
}

void wait_1090(FixState& f) {
  check_status(AtcCalder_History_State(1, 1));
  f.t_fix = f.t_monitor = sys::timer_seconds();
  do {
    // Each poll is rated afresh: a poll without a squitter leaves kNoNic, which the notice treats
    // as no fix.
    f.nic = kNoNic;
    std::memset(decode_text, 0, kDecodeTextSize);
    long counts[4] = {};
    short antennas[4] = {}, types[4] = {};
    char messages[256] = "", times[128] = "";
    check_status(AtcCalder_read_History_Data(1, counts, messages, sizeof messages, times, sizeof times, antennas, types));
    for_each_history_entry(messages, times, counts, 4, [&f](std::string_view message, std::string_view, int) {
      // Returning false stops the walk once a fix is accepted.
      if (f.accepted) return false;
      // Only 28-digit entries, the 112-bit squitters, are rated.
      if (message.size() == 28) rate_squitter(f, message);
      return true;
    });
    show_elapsed(f);
    ui::process_system_events();
    no_fix_notice(f);
    // The history is polled until a fix: a pass without input pauses.
    ui::wait_for_events();
  } while (!stop(f));
}

void wait_uat(FixState& f) {
  check_status(AtcCalder_Uat_Adsb_Monitor_Start(1));
  f.t_monitor = f.t_fix = sys::timer_seconds();
  // Five seconds let the monitor gather reports before the first read.
  while (sys::timer_seconds() - f.t_monitor < 5.0 && !abort_flag && !setup_cancel_flag) {
    refresh_static_progress();
    ui::wait_for_events();
  }
  while (!stop(f)) {
    // index moves on only after a non-empty reply, so an empty one is asked for again; the three
    // PTC replies are read in turn, and the cycle repeats until stop.
    for (int index = 0; index < 3 && !stop(f);) {
      f.nic = kNoNic;
      char reply[1024] = "";
      AtcCalder_read_Uat_Adsb_Monitor_PTC(1, static_cast<short>(index), reply, sizeof reply);
      if (reply[0] != '\0') {
        // Only reply 0 carries the NIC, taken from field 26 when field 1 is AVAI and field 25 is
        // PASS.
        if (index == 0 && std::strcmp(get_reply_field(reply, 1), "AVAI") == 0 &&
            std::strcmp(get_reply_field(reply, 25), "PASS") == 0) {
          f.nic = std::atoi(get_reply_field(reply, 26));
          rate(f);
        }
        // Field 23 PASS with field 24 equal to 1 is treated as a GNSS-height report.
        if (std::strcmp(get_reply_field(reply, 23), "PASS") == 0 && std::atoi(get_reply_field(reply, 24)) == 1)
          gnss_notice(f.nic);
        ++index;
        wait_seconds(1.0);
      }
      no_fix_notice(f);
      show_elapsed(f);
      ui::wait_for_events();
    }
  }
}

}  // namespace

const char* get_reply_field(const char* reply, int n) {
  static char field[256];
  field[0] = '\0';
  const char* p = reply;
  // Skips n-1 commas; running out of commas leaves p null and the field empty.
  for (int i = 1; i < n && p; ++i) {
    p = std::strchr(p, ',');
    if (p) ++p;
  }
  // Examples: "PASS, 12 ,0" gives "12" for n 2 and "0" for n 3; n 4 and n 0 give an empty field.
  if (!p || n < 1) return field;
  const char* end = std::strchr(p, ',');
  const std::string_view t = trim(std::string_view(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p)));
  copy_text(field, t);
  return field;
}

void wait_for_gps_fix(StaticLink link) {
  const int popup = panels.initializing_popup;
  ui::set_value(popup, STATICINIT_DESC, "Monitoring for GPS Fix...");
  // While the button reads Skip, a raised setup_cancel_flag ends only this wait: the flag is
  // cleared on return, so the later cancel checks do not see it.
  ui::set_attribute(popup, STATICINIT_ABORT, ui::CtrlAttr::LabelText, "Skip");
  ui::set_attribute(popup, STATICINIT_ABORT, ui::CtrlAttr::Visible, 1);
  FixState f;
  if (link == StaticLink::k1090)
    wait_1090(f);
  else
    wait_uat(f);
  ui::set_attribute(popup, STATICINIT_ABORT, ui::CtrlAttr::LabelText, "Abort");
  setup_cancel_flag = 0;
}

}  // namespace varnel
