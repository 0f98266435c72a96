// The COM-port map: which device a serial resource ASRL<n> (COM<n>) opens.
//
// Built afresh on every use, lowest to highest precedence:
//  1. the machine's serial devices, in a stable order: /dev/ttyS<k> that have a UART
//     take COM<k+1>; then /dev/ttyUSB* and then /dev/ttyACM*, each by number, take the
//     lowest COM numbers still free;
//  2. the file "comports.cfg" beside the program (the folder of the running executable);
//  3. the environment variable VARNEL_COMPORTS;
//  4. ports registered by the process itself (instrument simulators in tests).
// Files and variable hold entries "COM<n>=<device path>" (n 1..255, an absolute path),
// one per line in the file ('#' starts a comment line), separated by ';' in the variable.
// An entry replaces what a lower level gave COM<n>, and a device named by an entry keeps
// only that number. "COM<n>=" (empty path) removes COM<n>. Malformed entries are ignored.
// A mapped path opens only when it is a terminal device.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnel::io {

inline constexpr int kMaxComPort = 255;
inline constexpr char kPortMapFileName[] = "comports.cfg";
inline constexpr char kPortMapEnvVar[] = "VARNEL_COMPORTS";

struct ComPort {
  int number = 0;    // COM number
  std::string path;  // device path
};

// The map in force, ascending by COM number.
std::vector<ComPort> com_ports();
// The device of COM<number>; empty when the number is not mapped.
std::string com_port_path(int number);

// Registration by the process (precedence 4). Registering a number again replaces it.
void register_com_port(int number, const std::string& path);
void unregister_com_port(int number);

// Where the map file is read from; empty restores the default (beside the program).
void set_port_map_file(const std::string& path);
// Why the map file was not used when the map was last built ("The COM-port file ... was
// not read: ..."); empty when it was read or does not exist. Files over 64 KB, and anything
// that is not a regular file, are refused.
std::string port_map_file_refusal();
// Whether the machine's own devices (precedence 1) take part; on by default. Tests turn
// it off so that only their simulators are listed.
void set_machine_ports_enabled(bool enabled);

// Parses map entries of one text ("COM3=/dev/ttyUSB0" lines or ';'-separated) into out,
// in order; an empty path means removal. Exposed for tests.
void parse_port_map_entries(const std::string& text, char separator, std::vector<ComPort>& out);

// The machine's part of the map from the names in /sys/class/tty; has_uart tells
// whether a ttyS device has a UART behind it. Exposed for tests.
std::vector<ComPort> default_com_ports(const std::vector<std::string>& tty_names,
                                       const std::function<bool(const std::string&)>& has_uart);

}  // namespace varnel::io
