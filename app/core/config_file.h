// varnel.cfg: the settings file in the program folder, and the reader that also takes the
// plain trailer of capture and log files.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/key_file.h"

namespace varnel {

inline constexpr char kConfigFileName[] = "varnel.cfg";
inline constexpr char kAppVersion[] = "2.1";
// Results of read_config_file besides the section mask.
inline constexpr int32_t kConfigMissing = kKeyFileMissing;
inline constexpr int32_t kConfigNoInfo = kKeyFileNoInfo;
inline constexpr int32_t kConfigCannotOpen = kKeyFileCannotOpen;

// Where the settings are read and written: varnel.cfg in the working folder, or after
// keep_config_read_only() a private copy of it, so that a program folder that cannot be
// written is never written while a mode change still carries the settings over.
const std::string& config_file_path();
// Copies varnel.cfg (when there is one) into the process's private folder
// (sys::private_folder) and uses that copy from now on; it is removed at the end. False when
// no private folder can be made (the settings then still go nowhere near varnel.cfg, but do
// not survive a mode change).
bool keep_config_read_only();
// Back to varnel.cfg, the private copy removed (for tests).
void end_config_read_only();

// Reads key lines into the settings records. Returns the OR of (section number + 1) of
// every key line met (0 when none), or one of the negative results above (errno then
// says why). keys_stored, when given, counts the lines that set a setting.
int32_t read_config_file(const char* path, int* keys_stored = nullptr);

// The first reading of varnel.cfg in each pass of the mode loop. A file that exists but
// cannot be read, or holds no settings, is reported in a popup naming it and the reason
// (when it is found so, not again on each later pass); the pass goes on with the settings in memory, and write_config_file
// leaves that file alone until a later pass reads it as a settings file again, so that
// the operator's file is never replaced by defaults. A missing file is a first start.
// A file that is no regular file, or larger than 1 MB, is reported so without being opened
// or read.
void read_config_at_pass_start();
// A later reading in the same pass (the passes read the file again while they build the
// panels): the same look first, so a file refused at the pass start is not read either.
void read_config_again();
// True while varnel.cfg is kept from being written, as above.
bool config_file_protected();

// The whole file text for the records as they are now, lines ended by CR LF; date is
// the writing date as MM-DD-YYYY.
std::string config_file_text(const std::string& date);

// Takes the settings shown on the panels of the mode on screen into memory, then
// replaces config_file_path() (varnel.cfg in the working folder) atomically. Returns
// "PASS", or the title of the popup that reported the failure (the old file is then left
// whole); while the file is protected it writes nothing and returns "ERROR: Unable To Open
// File" without a popup (the operator was told when it was found unreadable).
std::string write_config_file();

// Settings on the panels into the records (the first step of write_config_file).
void take_settings_from_panels();

}  // namespace varnel
