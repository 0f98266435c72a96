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
enum class Kind : uint8_t { Header, Hint, Blank, Int, Int16, Real, Text, Parity, Sbas, Clock };

struct Row {
  int section;
  Kind kind;
  const char* text;  // header, hint or key (without "=")
  void* field = nullptr;
  int decimals_or_capacity = 0;  // decimals of a real, capacity of a text
  bool alias = false;
};

template <std::size_t N>
constexpr Row text_row(int section, const char* key, char (&field)[N]) {
  return Row{section, Kind::Text, key, field, static_cast<int>(N)};
}

#define LINK_ROWS(sec, name, link)                                   \
  Row{sec, Kind::Int, name " Comm Port", &link.comm_port},           \
      Row{sec, Kind::Int, name " Baud Rate", &link.baud_rate},       \
      Row{sec, Kind::Int, name " Data Bits", &link.data_bits},       \
      Row{sec, Kind::Parity, name " Parity", &link.parity},          \
      Row{sec, Kind::Int, name " Stop Bits", &link.stop_bits}, Row { \
    sec, Kind::Blank, ""                                             \
  }

AppSettings& A = app_settings;
GeneratorSettings& G = generator_settings;
AircraftSummary& S = aircraft_summary;
InstrumentIdentity& I = instrument_identity;

const Row kRows[] = {
    {0, Kind::Header, "[APP MODE]"},
    {0, Kind::Int, "App Mode", &A.app_mode},
    {0, Kind::Hint, "0-Static; 1-Dynamic"},
    {0, Kind::Blank, ""},

    {1, Kind::Header, "[Calder]"},
    LINK_ROWS(1, "Calder", calder_link),
    {1, Kind::Int, "Calder Port", &calder_link.port},
    {1, Kind::Blank, ""},
    text_row(1, "Calder SN", I.calder_sn),
    text_row(1, "Calder Exp", I.calder_exp),
    {1, Kind::Blank, ""},

    {2, Kind::Header, "[Brask]"},
    LINK_ROWS(2, "Brask", brask_link),
    {2, Kind::Int, "Brask Port", &brask_link.port},
    {2, Kind::Blank, ""},
    text_row(2, "Brask SN", I.brask_sn),
    text_row(2, "Brask Exp", I.brask_exp),
    {2, Kind::Blank, ""},
    {2, Kind::Real, "Brask Top Direct Cable Loss", &brask_link.cable_loss_top_direct_db, 2},
    {2, Kind::Real, "Brask Bottom Direct Cable Loss", &brask_link.cable_loss_bottom_direct_db, 2},
    {2, Kind::Real, "Brask Top Antenna Cable Loss", &brask_link.cable_loss_top_antenna_db, 2},
    {2, Kind::Real, "Brask Bottom Antenna Cable Loss", &brask_link.cable_loss_bottom_antenna_db, 2},
    {2, Kind::Blank, ""},

    {3, Kind::Header, "[Pellam]"},
    LINK_ROWS(3, "Pellam", pellam_link),
    text_row(3, "Pellam IP Address", G.ip_address),
    {3, Kind::Blank, ""},
    {3, Kind::Sbas, "Pellam SBAS", G.sbas, sizeof G.sbas},
    {3, Kind::Blank, ""},
    text_row(3, "Pellam SN", I.pellam_sn),
    text_row(3, "Pellam Exp", I.pellam_exp),
    {3, Kind::Blank, ""},
    {3, Kind::Int, "Pellam Port", &G.rf_port},
    {3, Kind::Int16, "Pellam RF Level", &G.rf_level},
    {3, Kind::Blank, ""},
    {3, Kind::Real, "Pellam Delay Time", &G.delay_time_min, 0},
    {3, Kind::Blank, ""},
    {3, Kind::Real, "Pellam Test Distance", &G.test_distance_nmi, 0},
    {3, Kind::Real, "Pellam Test Speed", &G.test_speed_kts, 1},
    {3, Kind::Blank, ""},
    {3, Kind::Real, "Pellam Bearing", &G.bearing_deg, 1},
    {3, Kind::Blank, ""},
    {3, Kind::Clock, "Pellam Clock", G.clock, sizeof G.clock},
    {3, Kind::Int, "Pellam Month", &G.start_month},
    {3, Kind::Int, "Pellam Day", &G.start_day},
    {3, Kind::Int, "Pellam Year", &G.start_year},
    {3, Kind::Int, "Pellam Hour", &G.start_hour},
    {3, Kind::Int, "Pellam Minute", &G.start_minute},
    {3, Kind::Int, "Pellam Second", &G.start_second},
    {3, Kind::Blank, ""},
    {3, Kind::Int, "Pellam Position Source", &G.position_source},
    {3, Kind::Hint, "0-None; 1-Pellam"},
    {3, Kind::Blank, ""},

    {4, Kind::Header, "[Report Format]"},
    {4, Kind::Int, "Report Format", &A.report_format},
    {4, Kind::Hint, "0=FAA Format or 1=Category Format"},
    {4, Kind::Blank, ""},

    {5, Kind::Header, "[Aircraft Summary]"},
#define SUMMARY_ROW(key, field) text_row(5, key, S.field),
    VARNEL_SUMMARY_TEXTS(SUMMARY_ROW)
#undef SUMMARY_ROW
    {5, Kind::Blank, ""},
    {5, Kind::Int, "Military", &S.military},
    text_row(5, "Flight ID", S.flight_id),
    text_row(5, "Tail Number", S.tail_number),
    {5, Kind::Blank, ""},

    {6, Kind::Header, "[ATC Generator]"},
    text_row(6, "ATC Generator", A.atc_generator),
    {6, Kind::Blank, ""},

    {7, Kind::Header, "[Filter Enable]"},
    {7, Kind::Int, "Filter Enable", &A.filter_enable},
    {7, Kind::Blank, ""},

    {8, Kind::Header, "[Setting]"},
    {8, Kind::Int, "Static Auto Config", &A.static_auto_config},
    {8, Kind::Int, "Dynamic Auto Config", &A.dynamic_auto_config},
    {8, Kind::Blank, ""},
    {8, Kind::Int, "Position Format", &A.position_format},
    {8, Kind::Hint, "0-DD.DDDDD; 1-DD MM.MMM; 2-DD MM SS.SS"},
    {8, Kind::Blank, ""},
    {8, Kind::Int, "Auto Scroll", &A.auto_scroll},
    {8, Kind::Blank, ""},
    {8, Kind::Int, "Dynamic Intervention", &A.dynamic_intervention},
    {8, Kind::Hint, "0-Show; 1-Do not show"},
    {8, Kind::Blank, ""},

    {9, Kind::Header, "[Position Reference]"},
    {9, Kind::Header, "[UAT Altitude Ref]", nullptr, 0, true},
    {9, Kind::Real, "Longitude Reference", &position_reference.longitude_deg, 10},
    {9, Kind::Real, "Latitude Reference", &position_reference.latitude_deg, 10},
    {9, Kind::Int, "Altitude Reference", &position_reference.altitude_ft},
    {9, Kind::Int, "UAT Altitude Ref", &position_reference.altitude_ft, 0, true},
    {9, Kind::Blank, ""},
};

#undef LINK_ROWS

// A signed decimal integer at the start of the value; false (setting kept) when the value
// does not begin with one or it does not fit.
template <class T>
bool parse_integer(std::string_view v, T& out) {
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

void store_text(const Row& r, std::string_view v) {
  char* dst = static_cast<char*>(r.field);
  const std::size_t cap = static_cast<std::size_t>(r.decimals_or_capacity);
  const std::size_t n = v.size() < cap - 1 ? v.size() : cap - 1;
  if (n) std::memcpy(dst, v.data(), n);
  dst[n] = '\0';
}

void store_value(const Row& r, std::string_view v) {
  switch (r.kind) {
    case Kind::Int:
      parse_integer(v, *static_cast<int32_t*>(r.field));
      break;
    case Kind::Int16:
      parse_integer(v, *static_cast<int16_t*>(r.field));
      break;
    case Kind::Real:
      parse_real(v, *static_cast<double*>(r.field));
      break;
    case Kind::Text:
      store_text(r, v);
      break;
    case Kind::Parity: {
      int32_t& p = *static_cast<int32_t*>(r.field);
      if (contains_nocase(v, "NONE"))
        p = 0;
      else if (contains_nocase(v, "ODD"))
        p = 1;
      else if (contains_nocase(v, "EVEN"))
        p = 2;
      break;
    }
    case Kind::Sbas:
      store_text(r, v == "OFF" || v == "AUTO" ? v : "AUTO");
      break;
    case Kind::Clock:
      store_text(r, v == "USER" || v == "GPSRX" ? v : "INTERNAL");
      break;
    default:
      break;
  }
}

std::string value_text(const Row& r) {
  char buf[400];
  switch (r.kind) {
    case Kind::Int:
      return std::to_string(*static_cast<const int32_t*>(r.field));
    case Kind::Int16:
      return std::to_string(*static_cast<const int16_t*>(r.field));
    case Kind::Real:
      std::snprintf(buf, sizeof buf, "%.*f", r.decimals_or_capacity, *static_cast<const double*>(r.field));
      return buf;
    case Kind::Parity: {
      const int32_t p = *static_cast<const int32_t*>(r.field);
      return p == 1 ? "ODD" : p == 2 ? "EVEN" : "NONE";
    }
    case Kind::Text:
    case Kind::Sbas:
    case Kind::Clock: {
      const char* t = static_cast<const char*>(r.field);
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

  for (const Row& r : kRows) {
    if (r.alias) continue;
    switch (r.kind) {
      case Kind::Header:
      case Kind::Hint:
        add_line(out, r.text);
        break;
      case Kind::Blank:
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

int32_t read_config_file(const char* path, int* keys_stored) {
  int section = 0;
  int32_t result = 0;
  int stored = 0;
  const int32_t scanned = scan_key_file(path, KeySplit::LastEquals, true, [&](const KeyFileLine& l) {
    if (!l.header.empty()) {
      for (const Row& r : kRows) {
        if (r.kind == Kind::Header && l.header == r.text) {
          section = r.section;
          break;
        }
      }
    }
    // A key line needs something after its "=" in the line as read, blanks included.
    if (!l.key.empty() && l.value_given) {
      for (const Row& r : kRows) {
        if (r.section == section && r.field && l.key == r.text) {
          store_value(r, l.value);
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
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : sys::refusal_text(errno, kMaxConfigBytes);
  if (!S_ISREG(st.st_mode)) return sys::refusal_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, kMaxConfigBytes);
  if (static_cast<std::size_t>(st.st_size) > kMaxConfigBytes) return sys::refusal_text(EFBIG, kMaxConfigBytes);
  return {};
}

}  // namespace

const std::string& config_file_path() { return g_config_path; }

bool keep_config_read_only() {
  if (g_config_read_only) return true;
  // Unwritable from now on either way: without a private folder, a path that cannot exist.
  g_config_read_only = true;
  const std::string folder = sys::private_folder();
  g_config_path = folder.empty() ? std::string() : folder + kConfigFileName;
  if (folder.empty()) return false;
  std::atexit(remove_config_copy);
  std::string text;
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
    const int err = errno;
    struct stat st{};
    if (r == kConfigNoInfo || r == kConfigCannotOpen)
      reason = sys::refusal_text(err, kMaxConfigBytes);
    else if (r >= 0 && stored == 0 && ::stat(g_config_path.c_str(), &st) == 0 && st.st_size > 0)
      reason = "it holds no settings";  // an empty file holds nothing to lose
  }
  const bool told = config_protected;
  config_protected = !reason.empty();
  if (!config_protected || told) return;
  reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  const std::string line1 = "Unable To Read The Configuration File: " + app_folder() + kConfigFileName + "!";
  const std::string line2 = reason + ". The program goes on without it and will not write over it.";
  show_file_error_popup("WARNING: Unable To Read File", line1.c_str(), line2.c_str());
}

void read_config_again() {
  if (config_refusal(g_config_path).empty()) read_config_file(g_config_path.c_str());
}

bool config_file_protected() { return config_protected; }

std::string write_config_file() {
  take_settings_from_panels();
  if (config_protected) return "ERROR: Unable To Open File";
  if (g_config_path.empty()) return "PASS";
  sys::FileResult why;
  const WriteOutcome outcome = rewrite_with_outcome(g_config_path, config_file_text(sys::date_text()), &why);
  return report_write_outcome(outcome, std::string("Configuration File: ") + kConfigFileName, true, why);
}

}  // namespace varnel
