/*
 * Opens the Calder on slot 1 before a test, records its firmware version and reads the operator's
 * saved settings so they survive the instrument reset, then writes them back, turns flow control
 * off and reads the option flags. release_calder turns flow control back on and closes the slot.
 * The kSavedRows table drives both save_settings and restore_settings in one fixed order, and the
 * read flags in CalderSavedSettings carry which rows succeeded from the first pass to the second.
 * calder_firmware_version must be current before save_settings decides whether the CPR rows apply.
 * Every checked status passes through check_status, which keeps the last one and shows failures.
 */
#include "app/instruments/static/calder_prepare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/error_panel.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/dynamic/acquisition_parts.h"
#include "app/instruments/instrument_identity.h"
#include "platform/ui/ui.h"

namespace varnel {

// Zeroed at each preparation before the identity read, so a failed open leaves 0.0.0, which
// calder_firmware_has_cpr rejects.
CalderFirmwareVersion calder_firmware_version = {};

namespace {

using Read = long (*)(CalderSavedSettings&);
using Write = long (*)(const CalderSavedSettings&);

// The saved settings in their order: how each is read and written back. The antenna
// cable loss is tried twice both ways.
struct SavedRow {
  // Fills its part of the settings and returns the driver status, negative on failure.
  Read read;
  Write write;
  bool cpr;  // only for firmware that keeps a CPR reference
};

// The success of row i is stored in CalderSavedSettings::read[i], so the row order fixes what each
// read flag means and must not change apart from the struct.
const SavedRow kSavedRows[] = {
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_CableLoss_Antenna(1, &s.antenna_cable_loss); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_CableLoss_Antenna(1, s.antenna_cable_loss); }, false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_CableLoss_Direct(1, &s.direct_cable_loss); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_CableLoss_Direct(1, s.direct_cable_loss); }, false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_CableLoss_Coupler(1, &s.coupler_cable_loss); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_CableLoss_Coupler(1, s.coupler_cable_loss); }, false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_Coupler_Loss(1, &s.coupler_loss); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_Coupler_Loss(1, s.coupler_loss); }, false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_Antenna_Bottom(1, &s.bottom_range, &s.bottom_height); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_Antenna_Bottom(1, s.bottom_range, s.bottom_height); },
     false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_Antenna_Top(1, &s.top_range, &s.top_height); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_Antenna_Top(1, s.top_range, s.top_height); }, false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_Antenna_Gain(1, &s.gain[0], &s.gain[1], &s.gain[2]); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_Antenna_Gain(1, s.gain[0], s.gain[1], s.gain[2]); },
     false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_Antenna_Select(1, &s.antenna); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_Antenna_Select(1, s.antenna); }, false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_Address_State(1, &s.address_mode); },
     [](const CalderSavedSettings& s) { return AtcCalder_Xpdr_Address_State(1, s.address_mode); }, false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Xpdr_Address_Value(1, &s.address); },
     [](const CalderSavedSettings& s) {
       // The address is held as int; casting through unsigned keeps its 32-bit pattern, so -1
       // becomes 0xFFFFFFFF instead of being sign-extended into a 64-bit unsigned long.
       return AtcCalder_Xpdr_Address_Value(1, static_cast<unsigned long>(static_cast<unsigned>(s.address)));
     },
     false},
    {[](CalderSavedSettings& s) { return AtcCalder_read_Adsb_Set_Monitor(1, s.monitor_format, sizeof s.monitor_format); },
     [](const CalderSavedSettings& s) { return AtcCalder_Adsb_Set_Monitor(1, s.monitor_format); }, false},
    {[](CalderSavedSettings& s) {
       int* l = s.longitude;
       return AtcCalder_read_Adsb_CPR_Longitude(1, &l[0], &l[1], &l[2], &l[3]);
     },
     [](const CalderSavedSettings& s) {
       const int* l = s.longitude;
       return AtcCalder_Adsb_CPR_Longitude(1, l[0], l[1], l[2], l[3]);
     },
     true},
    {[](CalderSavedSettings& s) {
       int* l = s.latitude;
       return AtcCalder_read_Adsb_CPR_Latitude(1, &l[0], &l[1], &l[2], &l[3]);
     },
     [](const CalderSavedSettings& s) {
       const int* l = s.latitude;
       return AtcCalder_Adsb_CPR_Latitude(1, l[0], l[1], l[2], l[3]);
     },
     true},
};
// Ties the table length to the read array, so the two cannot drift apart.
static_assert(std::size(kSavedRows) == std::size(CalderSavedSettings{}.read));

void save_settings(CalderSavedSettings& saved) {
  // Rows marked cpr are skipped on firmware without CPR; their flags stay false when the caller
  // zeroes the struct, as prepare_calder does, so restore_settings skips them too.
  const bool cpr = calder_firmware_has_cpr(calder_firmware_version);
  for (std::size_t i = 0; i < std::size(kSavedRows); ++i) {
    if (kSavedRows[i].cpr && !cpr) continue;
    long s = kSavedRows[i].read(saved);
    // Only the first row, the antenna cable loss, gets a second read; the last attempt's status is
    // the one recorded.
    if (i == 0 && s < 0) s = kSavedRows[i].read(saved);
    // A failed read is shown by check_status and leaves the flag false, so that value is never
    // written back.
    saved.read[i] = check_status(s) >= 0;
  }
}

// Only what was read goes back, in the same order.
void restore_settings(const CalderSavedSettings& saved) {
  for (std::size_t i = 0; i < std::size(kSavedRows); ++i) {
    if (!saved.read[i]) continue;
    long s = kSavedRows[i].write(saved);
    // As in save_settings, only the antenna cable loss is written a second time after a failure.
    if (i == 0 && s < 0) s = kSavedRows[i].write(saved);
    check_status(s);
  }
}

// The call, once more when it fails.
template <class F>
long twice(F f) {
  const long s = f();
  return s < 0 ? f() : s;
}

}  // namespace

bool calder_firmware_has_cpr(const CalderFirmwareVersion& v) {
  // Worked cases: 4.15.0 gives false; 4.15.1, 4.16.0 and 5.0.0 give true; 3.99.9 gives false.
  return v.major > 4 || (v.major == 4 && (v.minor > 15 || (v.minor == 15 && v.patch != 0)));
}

// Each part is read with strtoul, so a part without leading digits reads 0: "4.15.2" gives {4, 15,
// 2}, "4.15" gives {4, 15, 0} and "4" gives {4, 0, 0}.
CalderFirmwareVersion parse_calder_firmware(const char* text) {
  CalderFirmwareVersion v{};
  v.major = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  const char* dot = std::strchr(text, '.');
  if (!dot) return v;
  v.minor = static_cast<unsigned>(std::strtoul(dot + 1, nullptr, 10));
  dot = std::strchr(dot + 1, '.');
  if (dot) v.patch = static_cast<unsigned>(std::strtoul(dot + 1, nullptr, 10));
  return v;
}

long check_status(long status) {
  // The value is narrowed to int32_t for last_status; the full long is still returned.
  last_status = static_cast<int32_t>(status);
  if (status < 0) show_error(static_cast<int32_t>(status));
  return status;
}

void release_calder() {
  // Flow control has to go back on before the close, because no command can reach the instrument
  // on slot 1 once it is closed.
  check_status(AtcCalder_Sys_Serial_FlowControl(1, 1));
  check_status(AtcCalder_close(1));
}

PrepareResult prepare_calder(const PrepareVariant& variant) {
  char port[16];
  // The COM port number as decimal text, the form the open call takes for its resource.
  std::snprintf(port, sizeof port, "%d", calder_link.comm_port);
  const bool opened =
      check_status(AtcCalder_init(1, kCalderModel, "", "", "RS232", port, variant.dynamic ? "0" : "")) >= 0;
  // Static variants go on after a failed open: nothing is saved, so restore_settings writes
  // nothing back, while the reset and the option read still run and report their failures.
  if (!opened && variant.dynamic) return PrepareResult::kNotOpened;
  CalderSavedSettings saved{};
  calder_firmware_version = {};
  if (opened) {
    CalderIdentity id{};
    AtcCalder_read_IDN(1, &id);
    calder_firmware_version = parse_calder_firmware(id.firmware);
    // Must follow the firmware parse, because save_settings asks whether the CPR rows apply.
    save_settings(saved);
  }
  if (variant.cancel_checks) {
    // Lets a pending Abort set setup_cancel_flag before the reset is sent.
    ui::process_system_events();
    if (setup_cancel_flag) {
      release_calder();
      return PrepareResult::kCancelled;
    }
    check_status(AtcCalder_reset(1));
    // Settings go back only once flow control is off, with one retry; if that still fails, the
    // instrument keeps its reset values.
    if (check_status(twice([] { return AtcCalder_Sys_Serial_FlowControl(1, 0); })) >= 0) restore_settings(saved);
    if (setup_cancel_flag) {
      release_calder();
      return PrepareResult::kCancelled;
    }
  } else if (variant.dynamic) {
    // The dynamic reset's status is not checked; dynamic_call judges the flow-control result, and
    // the restore depends on it.
    AtcCalder_reset(1);
    const long flow = twice([] { return AtcCalder_Sys_Serial_FlowControl(1, 0); });
    if (dynamic_call(kCalderModel, flow, 1) >= 0) restore_settings(saved);
    if (dynamic_call(kCalderModel, AtcCalder_History_State(1, 0), 2) < 0) return PrepareResult::kFailed;
    CalderIdentity id{};
    AtcCalder_read_IDN(1, &id);
    // The serial number is copied and shown only when the maker and model match a Calder.
    if (identity_matches(InstrumentKind::kCalder, id.maker, id.model)) {
      copy_text(instrument_identity.calder_sn, id.serial);
      ui::set_value(panels.REP_PG2, REP_PG2_ATCSN, instrument_identity.calder_sn);
      ui::set_value(panels.AC_SUMMARY, AC_SUMMARY_ATCSN, instrument_identity.calder_sn);
    }
    return PrepareResult::kReady;
  } else {
    // The dump variant restores only after a successful reset, and sets flow control once without
    // a retry.
    if (check_status(AtcCalder_reset(1)) >= 0) restore_settings(saved);
    check_status(AtcCalder_Sys_Serial_FlowControl(1, 0));
  }
  short ms = 0, tcas = 0, uat = 0;
  // The option read, retried once, is the final check that the instrument answers; a second
  // failure releases it.
  if (check_status(twice([&] { return AtcCalder_read_OPT(1, &ms, &tcas, &uat); })) < 0) {
    release_calder();
    return PrepareResult::kFailed;
  }
  if (variant.cancel_checks) {
    CalderIdentity id{};
    AtcCalder_read_IDN(1, &id);
    if (identity_matches(InstrumentKind::kCalder, id.maker, id.model)) {
      copy_text(instrument_identity.calder_sn, id.serial);
      ui::set_value(panels.SUMMARY, SUMMARY_TEXTMSG_13, "Calder Serial Number:");
      ui::set_value(panels.SUMMARY, SUMMARY_ATCSN, instrument_identity.calder_sn);
    }
    ui::process_system_events();
  }
  return PrepareResult::kReady;
}

}  // namespace varnel
