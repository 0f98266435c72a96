// Resource texts: what a session is opened on.
#include <cctype>
#include <string>
#include <vector>

#include "platform/io/link.h"

namespace varnel::io::detail {

namespace {

// Longest resource text accepted, checked before splitting.
constexpr std::size_t kMaxResourceLength = 256;
constexpr std::size_t kMaxHostLength = 253;

// ASCII upper case, used for case-insensitive prefixes and classes. Host and device parts keep
// their case.
std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Splits on "::". "A::B" gives ["A","B"] and "A" gives ["A"]. A trailing "::" yields an empty last
// part, so the result is never empty.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t sep = text.find("::", start);
    parts.push_back(text.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 2;
  }
  return parts;
}

// A plain decimal number of at most max_digits digits.
bool number(const std::string& s, std::size_t max_digits, long* out) {
  // The digit cap keeps n small enough for long. Leading zeros pass: "007" gives 7.
  if (s.empty() || s.size() > max_digits) return false;
  long n = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    n = n * 10 + (c - '0');
  }
  *out = n;
  return true;
}

// "ASRL", "ASRL3" -> board; prefix must match and the rest be empty or a number.
bool interface_prefix(const std::string& first, const char* prefix, long* board) {
  std::string u = upper(first);
  std::size_t n = std::char_traits<char>::length(prefix);
  if (u.compare(0, n, prefix) != 0) return false;
  if (u.size() == n) {
    *board = 0;
    return true;
  }
  // Prefix matching is case-insensitive: "asrl3" gives board 3, while "ASRLX" fails.
  return number(u.substr(n), 4, board);
}

}  // namespace

// Accepts letters, digits, '-' and '.'. The name may not start with '.' or '-', may not end with
// '-', and may not contain "..". A trailing '.' is accepted.
bool valid_host(const std::string& host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  if (host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
  char previous = 0;
  for (char c : host) {
    bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    if (!ok || (c == '.' && previous == '.')) return false;
    previous = c;
  }
  return true;
}

bool parse_resource(const std::string& text, ResourceName* out) {
  if (text.empty() || text.size() > kMaxResourceLength) return false;
  for (char c : text) {
    // Rejects control characters, space, DEL and every byte outside ASCII.
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  }
  std::vector<std::string> parts = split(text);
  ResourceName r;
  long board = 0;
  // The upper-cased last part decides the resource class for every interface.
  std::string last = upper(parts.back());

  if (interface_prefix(parts[0], "ASRL", &board)) {
    // "ASRL<n>" or "ASRL<n>::INSTR": the digits are the COM number.
    if (parts.size() > 2 || (parts.size() == 2 && last != "INSTR")) return false;
    // A bare "ASRL" has no COM number and is refused, as is ASRL0. "asrl03" canonicalizes to
    // "ASRL3::INSTR".
    if (upper(parts[0]).size() == 4 || board < 1 || board > 255) return false;
    r.kind = ResourceName::Kind::Serial;
    r.com = static_cast<int>(board);
    r.board = static_cast<unsigned>(board);
    r.canonical = "ASRL" + std::to_string(board) + "::INSTR";
    r.resource_class = "INSTR";
  } else if (interface_prefix(parts[0], "TCPIP", &board)) {
    // The host is the second part. The board comes from the prefix, with "TCPIP" alone meaning 0.
    if (parts.size() < 2 || !valid_host(parts[1])) return false;
    r.board = static_cast<unsigned>(board);
    r.host = parts[1];
    std::string prefix = "TCPIP" + std::to_string(board) + "::" + r.host + "::";
    if (last == "SOCKET") {
      long port = 0;
      // A socket needs exactly host, port and SOCKET: "TCPIP::h::5025::SOCKET" gives the canonical
      // "TCPIP0::h::5025::SOCKET".
      if (parts.size() != 4 || !number(parts[2], 5, &port) || port < 1 || port > 65535) return false;
      r.kind = ResourceName::Kind::Socket;
      r.port = static_cast<std::uint16_t>(port);
      r.canonical = prefix + std::to_string(port) + "::SOCKET";
      r.resource_class = "SOCKET";
    } else {
      std::size_t n = parts.size();
      // n counts parts without the trailing INSTR. A count of 2 means no device name and 3 means a
      // device name in parts[2].
      if (last == "INSTR") --n;
      if (n < 2 || n > 3) return false;
      if (n == 3) {
        const std::string& dev = parts[2];
        if (dev.empty() || dev.size() > 64) return false;
        for (char c : dev) {
          if (!std::isalnum(static_cast<unsigned char>(c)) && c != ',' && c != '_' && c != '.') return false;
        }
        r.device = dev;
      }
      r.kind = ResourceName::Kind::Vxi11;
      r.canonical = prefix + r.device + "::INSTR";
      r.resource_class = "INSTR";
    }
  } else if (interface_prefix(parts[0], "GPIB", &board)) {
    r.board = static_cast<unsigned>(board);
    std::string prefix = "GPIB" + std::to_string(board) + "::";
    std::size_t n = parts.size();
    // INTFC is accepted only directly after the board, as "GPIB<n>::INTFC".
    if (n == 2 && last == "INTFC") {
      r.kind = ResourceName::Kind::GpibInterface;
      r.canonical = prefix + "INTFC";
      r.resource_class = "INTFC";
    } else {
      if (last == "INSTR") --n;
      long primary = 0, secondary = -1;
      // The primary address is 0..30 and the secondary 0..126. A secondary of -1 means absent, so
      // it is left out of the canonical name: "GPIB::5" becomes "GPIB0::5::INSTR".
      if (n < 2 || n > 3 || !number(parts[1], 2, &primary) || primary > 30) return false;
      if (n == 3 && (!number(parts[2], 3, &secondary) || secondary > 126)) return false;
      r.kind = ResourceName::Kind::Gpib;
      r.primary = static_cast<int>(primary);
      r.secondary = static_cast<int>(secondary);
      r.canonical = prefix + std::to_string(primary) +
                    (secondary >= 0 ? "::" + std::to_string(secondary) : std::string()) + "::INSTR";
      r.resource_class = "INSTR";
    }
  } else {
    return false;
  }
  *out = r;
  return true;
}

}  // namespace varnel::io::detail
