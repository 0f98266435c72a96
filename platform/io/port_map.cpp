#include "platform/io/port_map.h"

namespace varnel::io {
std::vector<ComPort> com_ports() { return {}; }
std::string com_port_path(int) { return {}; }
void register_com_port(int, const std::string&) {}
void unregister_com_port(int) {}
void set_port_map_file(const std::string&) {}
void set_machine_ports_enabled(bool) {}
void parse_port_map_entries(const std::string&, char, std::vector<ComPort>&) {}
}  // namespace varnel::io
