/*
 * Builds the map from COM numbers to serial device paths out of four layers, applied in order: the
 * machine's tty devices, a map file (by default beside the program), an environment variable with
 * ';'-separated entries, and ports registered at run time. Each later layer overrides the earlier
 * ones. Registrations, the chosen file, the machine-port switch and the last file refusal are
 * shared state guarded by g_map_mutex. Every lookup rebuilds the map, so device, file or
 * environment changes show at the next call.
 */
#include "platform/io/port_map.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/sys/shared_library.h"
#include "platform/sys/textfile.h"

namespace varnel::io {

namespace {

constexpr std::size_t kMaxMapFileBytes = 64 * 1024;
constexpr std::size_t kMaxPathLength = 255;

std::mutex g_map_mutex;
std::map<int, std::string> g_registered;  // value empty: removal
std::string g_map_file;                   // empty: beside the program
bool g_machine_ports = true;
std::string g_file_refusal;               // why the map file was last not used

// "ttyUSB12" with prefix "ttyUSB" gives 12; -1 when the rest is not a plain number.
long device_number(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  // More than six digits is refused, which keeps n far from overflowing a long.
  if (name.size() - prefix.size() > 6) return -1;
  long n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Legacy ttyS nodes exist whether or not a UART sits behind them; the serial core
// reports type 0 for the empty ones.
bool uart_present(const std::string& name) {
  std::string type;
  // A missing or unreadable type file counts as no UART.
  if (!sys::read_file("/sys/class/tty/" + name + "/type", type, 32)) return false;
  return std::atoi(type.c_str()) != 0;
}

void machine_ports(std::map<int, std::string>& map) {
  std::vector<std::string> names;
  if (DIR* dir = opendir("/sys/class/tty")) {
    while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);
  }
  for (const ComPort& p : default_com_ports(names, uart_present)) map[p.number] = p.path;
}

// Applies entries over map: a device named by an entry keeps only that number.
void overlay(std::map<int, std::string>& map, const std::vector<ComPort>& entries) {
  for (const auto& e : entries) {
    if (!e.path.empty()) {
      // Example: with COM2=/dev/ttyUSB0 in the map, an entry COM5=/dev/ttyUSB0 removes COM2 and
      // sets COM5.
      for (auto it = map.begin(); it != map.end();) {
        it = (it->second == e.path && it->first != e.number) ? map.erase(it) : std::next(it);
      }
      map[e.number] = e.path;
    } else {
      // An entry with an empty path removes that number, even one the machine scan found.
      map.erase(e.number);
    }
  }
}

std::map<int, std::string> build_map() {
  std::map<int, std::string> registered;
  std::string file;
  bool machine;
  {
    std::lock_guard<std::mutex> lock(g_map_mutex);
    registered = g_registered;
    file = g_map_file;
    machine = g_machine_ports;
  }
  std::map<int, std::string> map;
  if (machine) machine_ports(map);

  if (file.empty()) file = sys::program_folder() + "/" + kPortMapFileName;
  std::string text;
  std::vector<ComPort> entries;
  std::string refusal;
  if (sys::read_file(file, text, kMaxMapFileBytes)) {
    parse_port_map_entries(text, '\n', entries);
    overlay(map, entries);
  } else if (errno != ENOENT) {
    refusal = "The COM-port file " + file + " was not read: " + sys::refusal_text(errno, kMaxMapFileBytes) + ".";
  }
  {
    std::lock_guard<std::mutex> lock(g_map_mutex);
    g_file_refusal = refusal;
  }
  if (const char* env = std::getenv(kPortMapEnvVar)) {
    std::string value(env, strnlen(env, kMaxMapFileBytes));
    entries.clear();
    parse_port_map_entries(value, ';', entries);
    overlay(map, entries);
  }
  std::vector<ComPort> own;
  for (const auto& [n, path] : registered) own.push_back({n, path});
  // Registered ports go last, so they win over every other layer.
  overlay(map, own);
  return map;
}

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool parse_entry(const std::string& raw, ComPort* out) {
  std::string entry = trim(raw);
  // Blank lines and lines starting with '#' are not entries; trimming also drops the trailing '\r'
  // of CRLF files.
  if (entry.empty() || entry[0] == '#') return false;
  std::size_t eq = entry.find('=');
  if (eq == std::string::npos) return false;
  std::string key = trim(entry.substr(0, eq));
  std::string path = trim(entry.substr(eq + 1));
  // The key is "COM" in any case plus one to three digits, so "com3 = /dev/ttyUSB0" gives number 3
  // and path /dev/ttyUSB0. COM0 and numbers above kMaxComPort are refused.
  if (key.size() < 4 || key.size() > 6) return false;
  if (std::toupper(static_cast<unsigned char>(key[0])) != 'C' ||
      std::toupper(static_cast<unsigned char>(key[1])) != 'O' ||
      std::toupper(static_cast<unsigned char>(key[2])) != 'M') {
    return false;
  }
  int n = 0;
  for (std::size_t i = 3; i < key.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
    n = n * 10 + (key[i] - '0');
  }
  if (n < 1 || n > kMaxComPort) return false;
  // An empty path is kept and removes the number; a given path must be absolute, at most
  // kMaxPathLength bytes and free of control characters.
  if (!path.empty()) {
    if (path[0] != '/' || path.size() > kMaxPathLength) return false;
    for (char c : path) {
      if (static_cast<unsigned char>(c) < 0x20) return false;
    }
  }
  out->number = n;
  out->path = path;
  return true;
}

}  // namespace

std::vector<ComPort> default_com_ports(const std::vector<std::string>& tty_names,
                                       const std::function<bool(const std::string&)>& has_uart) {
  std::vector<std::pair<long, std::string>> legacy, usb, acm;
  for (const std::string& name : tty_names) {
    long n;
    if ((n = device_number(name, "ttyS")) >= 0) {
      if (has_uart(name)) legacy.emplace_back(n, name);
    } else if ((n = device_number(name, "ttyUSB")) >= 0) {
      usb.emplace_back(n, name);
    } else if ((n = device_number(name, "ttyACM")) >= 0) {
      acm.emplace_back(n, name);
    }
  }
  std::map<int, std::string> map;
  for (const auto& [n, name] : legacy) {
    // Legacy nodes keep fixed numbers: ttyS0 is COM1, ttyS3 is COM4.
    if (n + 1 <= kMaxComPort) map[static_cast<int>(n) + 1] = "/dev/" + name;
  }
  std::sort(usb.begin(), usb.end());
  std::sort(acm.begin(), acm.end());
  // USB devices, then ACM devices, each sorted by device number, take the lowest numbers the
  // legacy ports left free. Example: ttyS0 with a UART plus ttyUSB1, ttyUSB0 and ttyACM0 give COM1
  // /dev/ttyS0, COM2 /dev/ttyUSB0, COM3 /dev/ttyUSB1 and COM4 /dev/ttyACM0.
  int next = 1;
  for (const auto* list : {&usb, &acm}) {
    for (const auto& entry : *list) {
      while (next <= kMaxComPort && map.count(next)) ++next;
      if (next > kMaxComPort) break;
      map[next] = "/dev/" + entry.second;
    }
  }
  std::vector<ComPort> out;
  for (const auto& [n, path] : map) out.push_back({n, path});
  return out;
}

void parse_port_map_entries(const std::string& text, char separator, std::vector<ComPort>& out) {
  std::size_t start = 0;
  // Using <= also handles the piece after the final separator; empty pieces fail parse_entry and
  // are skipped.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    ComPort entry;
    if (parse_entry(text.substr(start, end - start), &entry)) out.push_back(entry);
    start = end + 1;
  }
}

std::vector<ComPort> com_ports() {
  std::vector<ComPort> out;
  for (const auto& [n, path] : build_map()) out.push_back({n, path});
  return out;
}

std::string com_port_path(int number) {
  // Out-of-range numbers return empty without building the map; empty also means no device for
  // that number.
  if (number < 1 || number > kMaxComPort) return {};
  auto map = build_map();
  auto it = map.find(number);
  return it == map.end() ? std::string() : it->second;
}

void register_com_port(int number, const std::string& path) {
  // Out-of-range numbers and empty paths are ignored, so a registration never removes a port.
  if (number < 1 || number > kMaxComPort || path.empty()) return;
  std::lock_guard<std::mutex> lock(g_map_mutex);
  g_registered[number] = path;
}

void unregister_com_port(int number) {
  // Only the registration goes; a machine, file or environment entry for that number shows again
  // at the next lookup.
  std::lock_guard<std::mutex> lock(g_map_mutex);
  g_registered.erase(number);
}

void set_port_map_file(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_map_mutex);
  g_map_file = path;
}

std::string port_map_file_refusal() {
  // Reports the outcome of the most recent build_map(); empty after a successful read or a missing
  // file.
  std::lock_guard<std::mutex> lock(g_map_mutex);
  return g_file_refusal;
}

void set_machine_ports_enabled(bool enabled) {
  std::lock_guard<std::mutex> lock(g_map_mutex);
  g_machine_ports = enabled;
}

}  // namespace varnel::io
