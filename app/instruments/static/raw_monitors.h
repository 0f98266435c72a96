// The raw monitors of the static instrument pages: the Calder's data dump (its serial
// output copied into a capture file), the Brask's ADS-B monitor (its squitter history
// as log lines) and the Brask page's RF-port ring.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel {

// 1 while the Brask monitor (or a dynamic test) holds the Brask open.
extern int32_t test_set_connected;

// The text a dump or monitor may collect: what the store takes.
inline constexpr std::size_t kRawTextLimit = 50000 - 1;

int acquisition_calder(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
void monitor_rs232(int port, int control);
int brask_data_query(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int port_select(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

}  // namespace varnel
