// Preparation of the Calder around a test: open slot 1, keep the operator's settings
// across the instrument reset, select flow control NONE and check the options; and its
// release (flow control XON, close).
#pragma once

#include <cstdint>

namespace varnel {

struct CalderFirmwareVersion {
  unsigned major, minor, patch;
};
extern CalderFirmwareVersion calder_firmware_version;

// Firmware newer than 4.15.0 keeps a CPR reference position.
bool calder_firmware_has_cpr(const CalderFirmwareVersion& v);
// "major.minor.patch"; missing parts read 0.
CalderFirmwareVersion parse_calder_firmware(const char* text);

struct CalderSavedSettings {
  double antenna_cable_loss, direct_cable_loss, coupler_cable_loss, coupler_loss;
  short bottom_range, bottom_height, top_range, top_height;
  double gain[3];
  short antenna;
  short address_mode;
  int address;
  char monitor_format[50];
  int longitude[4];  // degrees, minutes, seconds, west
  int latitude[4];   // degrees, minutes, seconds, south
  // Which values above were read (only those are written back).
  bool read[13];
};

enum class PrepareResult { kReady, kCancelled, kFailed, kNotOpened };

struct PrepareVariant {
  bool cancel_checks;  // the static sequences: cancel checks, retried flow control, serial number
  bool dynamic = false;  // the dynamic test: a failed open ends it, no option read, history off
};
inline constexpr PrepareVariant kSequencePreparation{true};
inline constexpr PrepareVariant kDumpPreparation{false};
inline constexpr PrepareVariant kDynamicPreparation{false, true};

// Opens slot 1 on the Calder settings' COM port and prepares it. kCancelled: the Calder
// was released after setup_cancel_flag; kFailed: the option read failed twice (shown) and
// the Calder was released. The caller hides its popups and undims. The dynamic variant:
// kNotOpened when the open failed, kFailed when switching the history off failed (the
// caller closes the Calder), its serial number shown on the report and summary pages.
PrepareResult prepare_calder(const PrepareVariant& variant);
void release_calder();

// Stores the status in last_status and shows a negative one; returns it.
long check_status(long status);

}  // namespace varnel
