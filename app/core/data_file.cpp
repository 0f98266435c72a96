#include "app/core/data_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/core/key_file.h"
#include "app/core/settings.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel {

namespace {

constexpr std::array<unsigned char, 256> make_scramble_table() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  // Bytes undefined in Windows-1252, which program text never holds.
  constexpr unsigned char kPairs[3][2] = {{'=', 0x81}, {'[', 0x8D}, {']', 0x8F}};
  bool taken[256] = {};
  for (unsigned char fixed : {0x00, 0x0A, 0x0D, 0x1A}) taken[fixed] = true;
  for (const auto& p : kPairs) {
    t[p[0]] = p[1];
    t[p[1]] = p[0];
    taken[p[0]] = taken[p[1]] = true;
  }
  // The rest paired from both ends: every byte below 0x80 meets a high byte.
  unsigned char rest[256] = {};
  int n = 0;
  for (int i = 0; i < 256; ++i)
    if (!taken[i]) rest[n++] = static_cast<unsigned char>(i);
  for (int k = 0; k < n / 2; ++k) {
    t[rest[k]] = rest[n - 1 - k];
    t[rest[n - 1 - k]] = rest[k];
  }
  return t;
}

constexpr std::array<unsigned char, 256> kScramble = make_scramble_table();

// The trailer, one row a line, drives the writers and readers of the trailers and of the
// summary part of the setup files. Section numbers are those of varnel.cfg, so results
// compare with read_config_file's.
enum class TrailerRowKind : uint8_t { Blank, Header, Text, Date, Int, Real10 };

// Where a row is written (W) and read (R): trailers of static captures and dynamic logs,
// and the summary part of the setup files.
enum : uint8_t { kWS = 1, kWD = 2, kWU = 4, kRT = 8, kRU = 16 };
constexpr uint8_t kAll = kWS | kWD | kWU | kRT | kRU;
constexpr uint8_t kLines = kWS | kWD | kWU;

struct TrailerRow {
  int section;
  TrailerRowKind kind;
  const char* text;  // header, or key without "="
  uint8_t use = kAll;
  void* field = nullptr;
  std::size_t capacity = 0;  // texts
};

template <std::size_t N>
constexpr TrailerRow trailer_text_row(int section, const char* key, char (&field)[N], uint8_t use = kAll) {
  return TrailerRow{section, TrailerRowKind::Text, key, use, field, N};
}

const TrailerRow kTrailerRows[] = {
    {5, TrailerRowKind::Blank, "", kLines},
    {5, TrailerRowKind::Blank, "", kLines},
    {5, TrailerRowKind::Header, "[Aircraft Summary]"},
#define SUMMARY_ROW(key, field) trailer_text_row(5, key, aircraft_summary.field),
    VARNEL_SUMMARY_TEXTS(SUMMARY_ROW)
#undef SUMMARY_ROW
        {5, TrailerRowKind::Blank, "", kLines},
    // Written only: opening a file leaves the test date and time in memory as they are
    // (the save commands take the old file's through their own line copy).
    {5, TrailerRowKind::Date, "Test Date", kWS | kWD, aircraft_summary.test_date,
     sizeof aircraft_summary.test_date},
    {5, TrailerRowKind::Date, "Test Time", kWS | kWD, aircraft_summary.test_time,
     sizeof aircraft_summary.test_time},
    {5, TrailerRowKind::Blank, "", kWS | kWD},
    {5, TrailerRowKind::Int, "Military", kWD | kRT | kRU, &aircraft_summary.military},
    trailer_text_row(5, "Flight ID", aircraft_summary.flight_id, kWD | kRT | kRU),
    trailer_text_row(5, "Tail Number", aircraft_summary.tail_number, kWD | kRT | kRU),
    {5, TrailerRowKind::Blank, "", kWD},
    {1, TrailerRowKind::Header, "[Calder]"},
    trailer_text_row(1, "Calder SN", instrument_identity.calder_sn),
    trailer_text_row(1, "Calder Exp", instrument_identity.calder_exp),
    {1, TrailerRowKind::Blank, "", kLines},
    {2, TrailerRowKind::Header, "[Brask]"},
    trailer_text_row(2, "Brask SN", instrument_identity.brask_sn),
    trailer_text_row(2, "Brask Exp", instrument_identity.brask_exp),
    {2, TrailerRowKind::Blank, "", kLines},
    {3, TrailerRowKind::Header, "[Pellam]"},
    trailer_text_row(3, "Pellam SN", instrument_identity.pellam_sn),
    trailer_text_row(3, "Pellam Exp", instrument_identity.pellam_exp),
    {3, TrailerRowKind::Blank, "", kLines},
    {9, TrailerRowKind::Header, "[Position Reference]", kWS | kWU | kRT | kRU},
    {9, TrailerRowKind::Header, "[UAT Altitude Ref]", kRT | kRU},
    {9, TrailerRowKind::Real10, "Longitude Reference", kWS | kWU | kRT | kRU,
     &position_reference.longitude_deg},
    {9, TrailerRowKind::Real10, "Latitude Reference", kWS | kWU | kRT | kRU,
     &position_reference.latitude_deg},
    {9, TrailerRowKind::Int, "Altitude Reference", kWS | kWU | kRT | kRU, &position_reference.altitude_ft},
    {9, TrailerRowKind::Int, "UAT Altitude Ref", kRT | kRU, &position_reference.altitude_ft},
    {9, TrailerRowKind::Blank, "", kWS | kWU},
};

// Bounded copy into a fixed text; CR and LF dropped (dates and times).
void store_trailer_text(char* dst, std::size_t capacity, std::string_view v, bool drop_line_ends) {
  std::size_t n = 0;
  for (char c : v) {
    if (n + 1 >= capacity) break;
    if (drop_line_ends && (c == '\r' || c == '\n')) continue;
    dst[n++] = c;
  }
  dst[n] = '\0';
}

template <class T>
void store_number(T& out, std::string_view v) {
  if (v.empty()) {
    out = T{};
    return;
  }
  const char* b = v.data();
  const char* e = v.data() + v.size();
  if (*b == '+') ++b;
  if constexpr (std::is_floating_point_v<T>) {
    T d{};
    const auto r = std::from_chars(b, e, d, std::chars_format::general);
    if (r.ec == std::errc{} && std::isfinite(d)) out = d;
  } else {
    long long n = 0;
    const auto r = std::from_chars(b, e, n);
    if (r.ec == std::errc{} && n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max())
      out = static_cast<T>(n);
  }
}

void store_trailer_value(const TrailerRow& r, std::string_view v) {
  switch (r.kind) {
    case TrailerRowKind::Text:
      store_trailer_text(static_cast<char*>(r.field), r.capacity, v, false);
      break;
    case TrailerRowKind::Int:
      store_number(*static_cast<int32_t*>(r.field), v);
      break;
    case TrailerRowKind::Real10:
      store_number(*static_cast<double*>(r.field), v);
      break;
    default:
      break;
  }
}

void append_value(std::string& out, const TrailerRow& r) {
  switch (r.kind) {
    case TrailerRowKind::Text:
    case TrailerRowKind::Date: {
      const char* t = static_cast<const char*>(r.field);
      out.append(t, strnlen(t, r.capacity));
      break;
    }
    case TrailerRowKind::Int:
      out += std::to_string(*static_cast<const int32_t*>(r.field));
      break;
    case TrailerRowKind::Real10: {
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.10f", *static_cast<const double*>(r.field));
      out += buf;
      break;
    }
    default:
      break;
  }
}

std::string records_text(uint8_t bit) {
  std::string out;
  out.reserve(4096);
  for (const TrailerRow& r : kTrailerRows) {
    if (!(r.use & bit)) continue;
    if (r.kind == TrailerRowKind::Header) {
      out += r.text;
    } else if (r.kind != TrailerRowKind::Blank) {
      out += r.text;
      out += '=';
      append_value(out, r);
    }
    out += sys::kLineEnd;
  }
  return out;
}

// Longest stretch of one line taken at a time by the copy; longer lines are streamed.
constexpr std::size_t kPiece = 4096;

// Reads at most cap bytes of the current line into piece. False at end of file with
// nothing read. ended: the line's end (LF, CR LF or end of file) was reached and dropped.
bool read_piece(std::FILE* f, std::string& piece, std::size_t cap, bool& ended) {
  piece.clear();
  ended = false;
  bool any = false;
  while (piece.size() < cap) {
    const int c = std::getc(f);
    if (c == EOF) {
      ended = true;
      return any;
    }
    any = true;
    if (c == '\n') {
      ended = true;
      return true;
    }
    if (c == '\r') {
      const int d = std::getc(f);
      if (d == '\n') {
        ended = true;
        return true;
      }
      if (d != EOF) std::ungetc(d, f);
    }
    piece.push_back(static_cast<char>(c));
  }
  return true;
}

// The date or time of an old trailer line: its text from the eleventh character on.
void take_line_value(char (&field)[50], std::string_view line) {
  store_trailer_text(field, sizeof field, line.size() > 10 ? line.substr(10) : std::string_view{}, true);
}

}  // namespace

char scramble_data_byte(char c) { return static_cast<char>(kScramble[static_cast<unsigned char>(c)]); }

void scramble_data_text(std::string& text) {
  for (char& c : text)
    if (c != '\r' && c != '\n') c = scramble_data_byte(c);
}

std::string data_file_trailer(TrailerKind kind) { return records_text(kind == TrailerKind::Static ? kWS : kWD); }

std::string setup_summary_text() { return records_text(kWU); }

int record_section_of_header(std::string_view header, bool setup) {
  const uint8_t bit = setup ? kRU : kRT;
  for (const TrailerRow& r : kTrailerRows)
    if (r.kind == TrailerRowKind::Header && (r.use & bit) && header == r.text) return r.section;
  return -1;
}

bool store_record_key(int section, std::string_view key, std::string_view value, bool setup) {
  const uint8_t bit = setup ? kRU : kRT;
  for (const TrailerRow& r : kTrailerRows) {
    if (r.section == section && r.field && (r.use & bit) && key == r.text) {
      store_trailer_value(r, value);
      return true;
    }
  }
  return false;
}

std::string data_file_content(std::string_view text, TrailerKind kind) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 4096);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out += sys::kLineEnd;
    } else {
      // A producer's CR before its LF is data (an instrument reply's own line end) and
      // stays before the file's CR LF.
      out += c == '\r' ? c : scramble_data_byte(c);
    }
  }
  out += data_file_trailer(kind);
  return out;
}

int32_t read_data_file_trailer(const char* path) {
  int section = 0;
  int32_t result = 0;
  const int32_t scanned = scan_key_file(path, KeySplit::LastEquals, true, [&](const KeyFileLine& l) {
    if (!l.header.empty()) {
      const int s = record_section_of_header(l.header, false);
      if (s >= 0) section = s;
    }
    if (!l.key.empty()) {
      store_record_key(section, l.key, l.value, false);
      result |= section + 1;
    }
  });
  return scanned < 0 ? scanned : result;
}

bool write_data_file(const std::string& path, std::string_view text, TrailerKind kind) {
  return static_cast<bool>(sys::rewrite_file(path, data_file_content(text, kind)));
}

CopyResult copy_data_file(const std::string& source, const std::string& target, TrailerKind kind,
                          bool require_dynamic, sys::FileResult* why) {
  aircraft_summary.test_date[0] = '\0';
  aircraft_summary.test_time[0] = '\0';
  std::FILE* src = sys::open_regular_file(source.c_str());
  if (!src) return CopyResult::SourceUnreadable;

  CopyResult result = CopyResult::WriteFailed;
  const sys::FileResult written = sys::rewrite_file(target, [&](std::FILE* out) {
    bool trailer = false;
    bool saw_military = false;
    bool saw_position_reference = false;
    bool ok = true;
    std::string piece;
    bool ended = false;
    auto put = [&](std::string_view s) {
      if (!s.empty() && std::fwrite(s.data(), 1, s.size(), out) != s.size()) ok = false;
    };
    // Blank lines are kept only where a data line follows: those before the old trailer
    // would otherwise add up with the new trailer's on every copy.
    int blank_lines = 0;
    while (read_piece(src, piece, kPiece, ended)) {
      if (!trailer && piece.starts_with("[Aircraft Summary]")) trailer = true;
      if (!trailer && piece.empty() && ended) {
        ++blank_lines;
        continue;
      }
      bool copy = false;
      if (piece.find("Test Date=") != std::string::npos) {
        take_line_value(aircraft_summary.test_date, piece);
      } else if (piece.find("Test Time=") != std::string::npos) {
        take_line_value(aircraft_summary.test_time, piece);
      } else if (trailer) {
        if (piece.starts_with("Military=")) saw_military = true;
        if (piece.starts_with("[Position Reference]") || piece.starts_with("[UAT Altitude Ref]"))
          saw_position_reference = true;
      } else {
        copy = true;
        for (; blank_lines > 0; --blank_lines) put(sys::kLineEnd);
        put(piece);
      }
      while (!ended && read_piece(src, piece, kPiece, ended))
        if (copy) put(piece);
      if (copy) put(sys::kLineEnd);
    }
    if (std::ferror(src)) {
      result = CopyResult::SourceUnreadable;
      return false;
    }
    if (require_dynamic && !(saw_military && !saw_position_reference)) {
      result = CopyResult::NotDynamic;
      return false;
    }
    put(data_file_trailer(kind));
    return ok;
  });
  std::fclose(src);
  if (why) *why = written;
  return written ? CopyResult::Done : result;
}

}  // namespace varnel
