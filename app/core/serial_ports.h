// The serial ports the resource manager lists and the COM-port rings of the current mode's
// set-up pages, which end with "Auto".
#pragma once

#include <cstdint>

namespace varnel {

inline constexpr int32_t AUTO_COMM_PORT = 33;  // value of the "Auto" entry ending every COM-port ring
inline constexpr int kSerialPortListSize = 255;

extern int32_t serial_port_list[kSerialPortListSize];
extern int32_t serial_port_count;

// Searches the serial ports and rebuilds the COM-port rings of the current mode.
void fill_comm_port_lists();
// COM numbers of the serial resources, at most capacity of them; 0 when the resource
// manager cannot be opened.
int32_t find_serial_ports(int32_t* ports, int capacity = kSerialPortListSize);
// Ascending order of two int32 values passed by address: the first minus the second.
int compare_ints(const void* a, const void* b);

}  // namespace varnel
