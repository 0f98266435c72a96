/*
 * Reads and writes the settings file through one table, kConfigRows, which binds each key to a
 * global setting, a section number and a value kind. config_file_text walks every row to build the
 * file. read_config_file scans key lines and stores each value into the matching row of the
 * section named by the last known header. The path starts as kConfigFileName;
 * keep_config_read_only switches it to a copy in a private folder, which is removed at exit or by
 * end_config_read_only. read_config_at_pass_start marks the file protected when it cannot be read
 * and warns once, and write_config_file then refuses to overwrite it.
 */
#include "app/core/config_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/key_file.h"
#include "app/core/record_write.h"
#include "app/core/settings.h"
#include "app/core/shell_ui.h"
#include "platform/sys/clock.h"
#include "platform/sys/private_folder.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel {

namespace {

// One table drives both the writer (every row, in order) and the reader (key rows of the
// current section). Alias rows are accepted on reading and never written.
enum class ConfigRowKind : uint8_t { Header, Hint, Blank, Int, Int16, Real, Text, Parity, Sbas, Clock };

// The reader relies on field being null for header, hint and blank rows to tell them apart from
// key rows. For Text, Sbas and Clock rows, decimals_or_capacity is the buffer size, terminator
// included.
struct ConfigRow {
  int section;
  ConfigRowKind kind;
  const char* text;  // header, hint or key (without "=")
  void* field = nullptr;
  int decimals_or_capacity = 0;  // decimals of a real, capacity of a text
  bool alias = false;
};

// The capacity is taken from the array's type, so it always matches the buffer: a char[20] field
// gets 20 and holds up to 19 characters.
template <std::size_t N>
constexpr ConfigRow config_text_row(int section, const char* key, char (&field)[N]) {
  return ConfigRow{section, ConfigRowKind::Text, key, field, static_cast<int>(N)};
}

// Each link contributes five keys prefixed by its name, for example "Calder Baud Rate", followed
// by a blank line.
#define LINK_ROWS(sec, name, link)                                                        \
  ConfigRow{sec, ConfigRowKind::Int, name " Comm Port", &link.comm_port},                 \
      ConfigRow{sec, ConfigRowKind::Int, name " Baud Rate", &link.baud_rate},             \
      ConfigRow{sec, ConfigRowKind::Int, name " Data Bits", &link.data_bits},             \
      ConfigRow{sec, ConfigRowKind::Parity, name " Parity", &link.parity},                \
      ConfigRow{sec, ConfigRowKind::Int, name " Stop Bits", &link.stop_bits}, ConfigRow { \
    sec, ConfigRowKind::Blank, ""                                                         \
  }

AppSettings& A = app_settings;
GeneratorSettings& G = generator_settings;

// Sections are numbered 0 to 9 in file order. A key is matched only against rows of the section
// set by the last header, so "Military" placed under [Setting] would not be stored.
const ConfigRow kConfigRows[] = {
    {0, ConfigRowKind::Header, "[APP MODE]"},
    {0, ConfigRowKind::Int, "App Mode", &A.app_mode},
    {0, ConfigRowKind::Hint, "0-Static; 1-Dynamic"},
    {0, ConfigRowKind::Blank, ""},

    {1, ConfigRowKind::Header, "[Calder]"},
    LINK_ROWS(1, "Calder", calder_link),
    {1, ConfigRowKind::Int, "Calder Port", &calder_link.port},
    {1, ConfigRowKind::Blank, ""},
    config_text_row(1, "Calder SN", instrument_identity.calder_sn),
    config_text_row(1, "Calder Exp", instrument_identity.calder_exp),
    {1, ConfigRowKind::Blank, ""},

    {2, ConfigRowKind::Header, "[Brask]"},
    LINK_ROWS(2, "Brask", brask_link),
    {2, ConfigRowKind::Int, "Brask Port", &brask_link.port},
    {2, ConfigRowKind::Blank, ""},
    config_text_row(2, "Brask SN", instrument_identity.brask_sn),
    config_text_row(2, "Brask Exp", instrument_identity.brask_exp),
    {2, ConfigRowKind::Blank, ""},
    {2, ConfigRowKind::Real, "Brask Top Direct Cable Loss", &brask_link.cable_loss_top_direct_db, 2},
    {2, ConfigRowKind::Real, "Brask Bottom Direct Cable Loss", &brask_link.cable_loss_bottom_direct_db, 2},
    {2, ConfigRowKind::Real, "Brask Top Antenna Cable Loss", &brask_link.cable_loss_top_antenna_db, 2},
    {2, ConfigRowKind::Real, "Brask Bottom Antenna Cable Loss", &brask_link.cable_loss_bottom_antenna_db, 2},
    {2, ConfigRowKind::Blank, ""},

    {3, ConfigRowKind::Header, "[Pellam]"},
    LINK_ROWS(3, "Pellam", pellam_link),
    config_text_row(3, "Pellam IP Address", G.ip_address),
    {3, ConfigRowKind::Blank, ""},
    {3, ConfigRowKind::Sbas, "Pellam SBAS", G.sbas, sizeof G.sbas},
    {3, ConfigRowKind::Blank, ""},
    config_text_row(3, "Pellam SN", instrument_identity.pellam_sn),
    config_text_row(3, "Pellam Exp", instrument_identity.pellam_exp),
    {3, ConfigRowKind::Blank, ""},
    {3, ConfigRowKind::Int, "Pellam Port", &G.rf_port},
    {3, ConfigRowKind::Int16, "Pellam RF Level", &G.rf_level},
    {3, ConfigRowKind::Blank, ""},
    {3, ConfigRowKind::Real, "Pellam Delay Time", &G.delay_time_min, 0},
    {3, ConfigRowKind::Blank, ""},
    {3, ConfigRowKind::Real, "Pellam Test Distance", &G.test_distance_nmi, 0},
    {3, ConfigRowKind::Real, "Pellam Test Speed", &G.test_speed_kts, 1},
    {3, ConfigRowKind::Blank, ""},
    {3, ConfigRowKind::Real, "Pellam Bearing", &G.bearing_deg, 1},
    {3, ConfigRowKind::Blank, ""},
    {3, ConfigRowKind::Clock, "Pellam Clock", G.clock, sizeof G.clock},
    {3, ConfigRowKind::Int, "Pellam Month", &G.start_month},
    {3, ConfigRowKind::Int, "Pellam Day", &G.start_day},
    {3, ConfigRowKind::Int, "Pellam Year", &G.start_year},
    {3, ConfigRowKind::Int, "Pellam Hour", &G.start_hour},
    {3, ConfigRowKind::Int, "Pellam Minute", &G.start_minute},
    {3, ConfigRowKind::Int, "Pellam Second", &G.start_second},
    {3, ConfigRowKind::Blank, ""},
    {3, ConfigRowKind::Int, "Pellam Position Source", &G.position_source},
    {3, ConfigRowKind::Hint, "0-None; 1-Pellam"},
    {3, ConfigRowKind::Blank, ""},

    {4, ConfigRowKind::Header, "[Report Format]"},
    {4, ConfigRowKind::Int, "Report Format", &A.report_format},
    {4, ConfigRowKind::Hint, "0=FAA Format or 1=Category Format"},
    {4, ConfigRowKind::Blank, ""},

    {5, ConfigRowKind::Header, "[Aircraft Summary]"},
#define SUMMARY_ROW(key, field) config_text_row(5, key, aircraft_summary.field),
    VARNEL_SUMMARY_TEXTS(SUMMARY_ROW)
#undef SUMMARY_ROW
        {5, ConfigRowKind::Blank, ""},
    {5, ConfigRowKind::Int, "Military", &aircraft_summary.military},
    config_text_row(5, "Flight ID", aircraft_summary.flight_id),
    config_text_row(5, "Tail Number", aircraft_summary.tail_number),
    {5, ConfigRowKind::Blank, ""},

    {6, ConfigRowKind::Header, "[ATC Generator]"},
    config_text_row(6, "ATC Generator", A.atc_generator),
    {6, ConfigRowKind::Blank, ""},

    {7, ConfigRowKind::Header, "[Filter Enable]"},
    {7, ConfigRowKind::Int, "Filter Enable", &A.filter_enable},
    {7, ConfigRowKind::Blank, ""},

    {8, ConfigRowKind::Header, "[Setting]"},
    {8, ConfigRowKind::Int, "Static Auto Config", &A.static_auto_config},
    {8, ConfigRowKind::Int, "Dynamic Auto Config", &A.dynamic_auto_config},
    {8, ConfigRowKind::Blank, ""},
    {8, ConfigRowKind::Int, "Position Format", &A.position_format},
    {8, ConfigRowKind::Hint, "0-DD.DDDDD; 1-DD MM.MMM; 2-DD MM SS.SS"},
    {8, ConfigRowKind::Blank, ""},
    {8, ConfigRowKind::Int, "Auto Scroll", &A.auto_scroll},
    {8, ConfigRowKind::Blank, ""},
    {8, ConfigRowKind::Int, "Dynamic Intervention", &A.dynamic_intervention},
    {8, ConfigRowKind::Hint, "0-Show; 1-Do not show"},
    {8, ConfigRowKind::Blank, ""},

    {9, ConfigRowKind::Header, "[Position Reference]"},
    {9, ConfigRowKind::Header, "[UAT Altitude Ref]", nullptr, 0, true},
    {9, ConfigRowKind::Real, "Longitude Reference", &position_reference.longitude_deg, 10},
    {9, ConfigRowKind::Real, "Latitude Reference", &position_reference.latitude_deg, 10},
    {9, ConfigRowKind::Int, "Altitude Reference", &position_reference.altitude_ft},
    {9, ConfigRowKind::Int, "UAT Altitude Ref", &position_reference.altitude_ft, 0, true},
    {9, ConfigRowKind::Blank, ""},
};

#undef LINK_ROWS

// A signed decimal integer at the start of the value; false (setting kept) when the value
// does not begin with one or it does not fit.
template <class T>
bool parse_integer(std::string_view v, T& out) {
  // The text is parsed into a long long first and then range-checked against T. For example,
  // "40000" fails for an int16_t field (maximum 32767) and the field is left unchanged. A leading
  // '+' is skipped because from_chars does not accept one. Text after the digits is ignored, so
  // "9600 baud" stores 9600.
  long long n = 0;
  const char* b = v.data();
  const char* e = v.data() + v.size();
  if (b != e && *b == '+') ++b;
  const auto r = std::from_chars(b, e, n);
  if (r.ec != std::errc{} || n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
    return false;
  out = static_cast<T>(n);
  return true;
}

// A leading '+' is handled the same way as for integers. Infinities and NaN are rejected, so "inf"
// leaves the setting as it was.
bool parse_real(std::string_view v, double& out) {
  const char* b = v.data();
  const char* e = v.data() + v.size();
  if (b != e && *b == '+') ++b;
  double d = 0;
  const auto r = std::from_chars(b, e, d, std::chars_format::general);
  if (r.ec != std::errc{} || !std::isfinite(d)) return false;
  out = d;
  return true;
}

void store_config_text(const ConfigRow& r, std::string_view v) {
  char* dst = static_cast<char*>(r.field);
  const std::size_t cap = static_cast<std::size_t>(r.decimals_or_capacity);
  // The value is cut to cap - 1 characters and always terminated: with capacity 20, a 25-character
  // value keeps its first 19 characters.
  const std::size_t n = v.size() < cap - 1 ? v.size() : cap - 1;
  if (n) std::memcpy(dst, v.data(), n);
  dst[n] = '\0';
}

// A value that fails to parse is dropped without notice, and the setting keeps what it held
// before.
void store_config_value(const ConfigRow& r, std::string_view v) {
  switch (r.kind) {
    case ConfigRowKind::Int:
      parse_integer(v, *static_cast<int32_t*>(r.field));
      break;
    case ConfigRowKind::Int16:
      parse_integer(v, *static_cast<int16_t*>(r.field));
      break;
    case ConfigRowKind::Real:
      parse_real(v, *static_cast<double*>(r.field));
      break;
    case ConfigRowKind::Text:
      store_config_text(r, v);
      break;
    case ConfigRowKind::Parity: {
      int32_t& p = *static_cast<int32_t*>(r.field);
      // The words are tried in the order NONE, ODD, EVEN; a value matching none of them leaves
      // parity unchanged.
      if (contains_nocase(v, "NONE"))
        p = 0;
      else if (contains_nocase(v, "ODD"))
        p = 1;
      else if (contains_nocase(v, "EVEN"))
        p = 2;
      break;
    }
    case ConfigRowKind::Sbas:
      // The comparison is exact and case-sensitive: anything other than "OFF" or "AUTO", "off"
      // included, is stored as "AUTO".
      store_config_text(r, v == "OFF" || v == "AUTO" ? v : "AUTO");
      break;
    case ConfigRowKind::Clock:
      // Anything other than exactly "USER" or "GPSRX" is stored as "INTERNAL".
      store_config_text(r, v == "USER" || v == "GPSRX" ? v : "INTERNAL");
      break;
    default:
      break;
  }
}

std::string value_text(const ConfigRow& r) {
  char buf[400];
  switch (r.kind) {
    case ConfigRowKind::Int:
      return std::to_string(*static_cast<const int32_t*>(r.field));
    case ConfigRowKind::Int16:
      return std::to_string(*static_cast<const int16_t*>(r.field));
    case ConfigRowKind::Real:
      // Each real is printed with its row's decimals: a test speed of 250 is written as "250.0",
      // and the reference latitude and longitude get 10 places.
      std::snprintf(buf, sizeof buf, "%.*f", r.decimals_or_capacity, *static_cast<const double*>(r.field));
      return buf;
    case ConfigRowKind::Parity: {
      const int32_t p = *static_cast<const int32_t*>(r.field);
      // Any stored value other than 1 or 2 is written as NONE.
      return p == 1 ? "ODD" : p == 2 ? "EVEN" : "NONE";
    }
    case ConfigRowKind::Text:
    case ConfigRowKind::Sbas:
    case ConfigRowKind::Clock: {
      const char* t = static_cast<const char*>(r.field);
      // The text stops at the first terminator or at the capacity, whichever comes first, so an
      // unterminated buffer is not overrun.
      return std::string(t, strnlen(t, static_cast<std::size_t>(r.decimals_or_capacity)));
    }
    default:
      return {};
  }
}

}  // namespace

std::string config_file_text(const std::string& date) {
  std::string out;
  out.reserve(8192);
  add_banner(out,
             {"Varnel Configuration File", kConfigFileName,
              {"This file contains configuration information and instrument",
               "settings for the Calder, Pellam, and Brask."},
              true},
             date);

  for (const ConfigRow& r : kConfigRows) {
    // Alias rows are skipped, so a file read with "[UAT Altitude Ref]" and "UAT Altitude Ref" is
    // written back using only the position-reference names.
    if (r.alias) continue;
    switch (r.kind) {
      case ConfigRowKind::Header:
      case ConfigRowKind::Hint:
        add_line(out, r.text);
        break;
      case ConfigRowKind::Blank:
        add_line(out, "");
        break;
      default:
        add_line(out, std::string(r.text) + "=" + value_text(r));
        break;
    }
  }

  add_end_block(out, "End of Configuration Data");
  return out;
}

// result ORs section + 1 into itself for each key line that has a value, whether or not the key is
// known. Keys only under [APP MODE] give 1; keys under [Calder] and [Brask] give 2|3 = 3. A
// negative scan result is returned unchanged in place of the mask.
int32_t read_config_file(const char* path, int* keys_stored) {
  int section = 0;
  int32_t result = 0;
  int stored = 0;
  const int32_t scanned = scan_key_file(path, KeySplit::LastEquals, true, [&](const KeyFileLine& l) {
    // An unknown header leaves section unchanged, so the keys that follow it are looked up in the
    // previous section.
    if (!l.header.empty()) {
      for (const ConfigRow& r : kConfigRows) {
        if (r.kind == ConfigRowKind::Header && l.header == r.text) {
          section = r.section;
          break;
        }
      }
    }
    // A key line needs something after its "=" in the line as read, blanks included.
    if (!l.key.empty() && l.value_given) {
      for (const ConfigRow& r : kConfigRows) {
        // Only key rows have a field, and the first match wins.
        if (r.section == section && r.field && l.key == r.text) {
          store_config_value(r, l.value);
          ++stored;
          break;
        }
      }
      result |= section + 1;
    }
  });
  if (keys_stored) *keys_stored = stored;
  return scanned < 0 ? scanned : result;
}

namespace {
// Set while the last pass found the file unreadable; the operator was told when it was set.
bool config_protected = false;

// The settings file holds a few kilobytes: more than this is no settings file, and it is
// neither read line by line at every pass nor copied.
constexpr std::size_t kMaxConfigBytes = 1 << 20;
// The path is empty when no private folder was found in a read-only session, and write_config_file
// then reports PASS without writing.
std::string g_config_path = kConfigFileName;
bool g_config_read_only = false;

void remove_config_copy() {
  if (g_config_read_only && !g_config_path.empty()) sys::remove_file(g_config_path);
}

// Why path is no file to read settings from, looked at without opening it (a device named
// varnel.cfg is not opened, a FIFO not waited on): its kind, or its size. Empty when it may
// be read, and for a missing file (a first start).
std::string config_refusal(const std::string& path) {
  struct stat st{};
  // A missing file yields an empty reason (a first start). Any other stat failure, a file that is
  // not a regular file, or one over 1 MiB yields the reason text.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : sys::refusal_text(errno, kMaxConfigBytes);
  if (!S_ISREG(st.st_mode)) return sys::refusal_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, kMaxConfigBytes);
  if (static_cast<std::size_t>(st.st_size) > kMaxConfigBytes) return sys::refusal_text(EFBIG, kMaxConfigBytes);
  return {};
}

}  // namespace

const std::string& config_file_path() { return g_config_path; }

// A second call returns true without copying again, even when the first call found no private
// folder.
bool keep_config_read_only() {
  if (g_config_read_only) return true;
  // Unwritable from now on either way: without a private folder, a path that cannot exist.
  g_config_read_only = true;
  const std::string folder = sys::private_folder();
  g_config_path = folder.empty() ? std::string() : folder + kConfigFileName;
  if (folder.empty()) return false;
  // Each read-only session registers the cleanup again; the function checks g_config_read_only, so
  // calls made after end_config_read_only remove nothing.
  std::atexit(remove_config_copy);
  std::string text;
  // When the original cannot be read, no copy is written and the private path does not exist until
  // something writes it.
  if (sys::read_file(kConfigFileName, text, kMaxConfigBytes)) sys::rewrite_file(g_config_path, text);
  return true;
}

void end_config_read_only() {
  remove_config_copy();
  g_config_read_only = false;
  g_config_path = kConfigFileName;
}

void read_config_at_pass_start() {
  int stored = 0;
  std::string reason = config_refusal(g_config_path);
  if (reason.empty()) {
    const int32_t r = read_config_file(g_config_path.c_str(), &stored);
    // errno is saved straight after the read, before the stat below can overwrite it.
    const int err = errno;
    struct stat st{};
    if (r == kConfigNoInfo || r == kConfigCannotOpen)
      reason = sys::refusal_text(err, kMaxConfigBytes);
    else if (r >= 0 && stored == 0 && ::stat(g_config_path.c_str(), &st) == 0 && st.st_size > 0)
      reason = "it holds no settings";  // an empty file holds nothing to lose
  }
  // The popup appears only on the pass where the state turns protected. It stays quiet while the
  // state lasts and can appear again after a pass that reads the file successfully.
  const bool told = config_protected;
  config_protected = !reason.empty();
  if (!config_protected || told) return;
  // The first letter of the reason is capitalised to start the sentence; reason is non-empty at
  // this point.
  reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  const std::string line1 = "Unable To Read The Configuration File: " + app_folder() + kConfigFileName + "!";
  const std::string line2 = reason + ". The program goes on without it and will not write over it.";
  show_file_error_popup("WARNING: Unable To Read File", line1.c_str(), line2.c_str());
}

void read_config_again() {
  // The file is read again without touching the protected flag and without any warning.
  if (config_refusal(g_config_path).empty()) read_config_file(g_config_path.c_str());
}

bool config_file_protected() { return config_protected; }

std::string write_config_file() {
  // Panel values are copied into memory first, even when the file is then not written. A protected
  // file is never overwritten, and an empty path counts as success without writing anything.
  take_settings_from_panels();
  if (config_protected) return "ERROR: Unable To Open File";
  if (g_config_path.empty()) return "PASS";
  sys::FileResult why;
  const WriteOutcome outcome = rewrite_with_outcome(g_config_path, config_file_text(sys::date_text()), &why);
  return report_write_outcome(outcome, std::string("Configuration File: ") + kConfigFileName, true, why);
}

}  // namespace varnel
