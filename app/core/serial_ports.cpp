/*
 * Finds the serial ports through the resource manager, keeps their COM numbers in serial_port_list
 * and serial_port_count, and rebuilds the COM-port rings of the current mode's set-up pages from
 * them. fill_comm_port_lists is the entry point: it searches, warns once about an unusable
 * COM-port file, and sorts the numbers. It then moves any instrument link whose port is gone to
 * the lowest port and refills the rings.
 */
#include "app/core/serial_ports.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "app/core/panels.h"
#include "app/core/shell_ui.h"
#include "app/core/varnel.h"
#include "platform/io/port_map.h"
#include "platform/io/session.h"
#include "platform/ui/ui.h"

namespace varnel {

int32_t serial_port_list[kSerialPortListSize];
int32_t serial_port_count;

namespace {

// Every ring is cleared, then gets each port in list order as both label and value, and ends with
// "Auto".
void refill_rings(std::initializer_list<std::pair<int, int>> rings) {
  for (auto [panel, ring] : rings) ui::clear_list(panel, ring);
  for (int i = 0; i < serial_port_count; ++i) {
    const std::string label = std::to_string(serial_port_list[i]);
    for (auto [panel, ring] : rings) ui::insert_list_item(panel, ring, -1, label, serial_port_list[i]);
  }
  for (auto [panel, ring] : rings) ui::insert_list_item(panel, ring, -1, "Auto", AUTO_COMM_PORT);
}

}  // namespace

int compare_ints(const void* a, const void* b) {
  // The difference is taken in 64 bits and clamped to int, so extreme values cannot overflow:
  // INT32_MIN against 1 gives the int minimum rather than a wrapped positive value.
  const long long d = static_cast<long long>(*static_cast<const int32_t*>(a)) - *static_cast<const int32_t*>(b);
  return d > 0 ? (d > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(d))
               : (d < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min() : static_cast<int>(d));
}

int32_t find_serial_ports(int32_t* ports, int capacity) {
  io::Session rm = 0;
  if (io::open_default_rm(&rm) != io::kSuccess) return 0;
  char desc[512] = {};
  io::Session list = 0;
  int32_t stored = 0;
  io::Status status = io::find_resources(rm, "ASRL[0-9]*::?*INSTR", &list, nullptr, desc, sizeof desc);
  while (status == io::kSuccess && stored < capacity) {
    const char* sep = std::strstr(desc, "::");
    if (!sep) break;
    // The COM number follows the four-letter prefix and ends at the "::".
    long number = 0;
    // For example "ASRL12::INSTR" gives 12; reading stops at the first non-digit.
    for (const char* c = desc + 4; c < sep && *c >= '0' && *c <= '9'; ++c) number = number * 10 + (*c - '0');
    ports[stored++] = static_cast<int32_t>(number);
    status = io::find_next(list, desc, sizeof desc);
  }
  if (list) io::close(list);
  io::close(rm);
  return stored;
}

void fill_comm_port_lists() {
  std::memset(serial_port_list, 0, sizeof serial_port_list);
  serial_port_count = find_serial_ports(serial_port_list);
  // The operator hears once why the COM-port file is not used, not at every port search.
  static std::string told;
  const std::string refusal = io::port_map_file_refusal();
  // An empty refusal resets the memory, so a refusal that comes back later is shown again.
  if (!refusal.empty() && refusal != told)
    show_file_error_popup("WARNING: Unable To Read File", refusal.c_str(),
                          "The program goes on with the serial ports it finds itself.");
  told = refusal;
  // With no ports found, the links and rings keep their old values.
  if (serial_port_count == 0) return;
  const int mode = app_settings.app_mode;
  if (mode != 0 && mode != 1) return;
  std::qsort(serial_port_list, static_cast<std::size_t>(serial_port_count), sizeof serial_port_list[0], compare_ints);
  for (InstrumentPortSettings* link : {&calder_link, static_cast<InstrumentPortSettings*>(&brask_link), &pellam_link}) {
    bool found = false;
    for (int i = 0; i < serial_port_count; ++i) found = found || serial_port_list[i] == link->comm_port;
    // A link set to "Auto" (33) is moved too, unless port 33 is listed.
    if (!found) link->comm_port = serial_port_list[0];
  }
  if (mode == 0) {
    refill_rings({{panels.CALDER, CALDER_COMMPORT},
                  {panels.BRASK, BRASK_COMMPORT},
                  {panels.PELLAM, PELLAM_PELLAMCOMMPORT}});
  } else {
    refill_rings({{panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT}, {panels.INST_SETUP, INST_SETUP_COMMPORT}});
  }
}

}  // namespace varnel
