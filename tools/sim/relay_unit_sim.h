// A simulated relay unit for a Vxi11Server: one device for the unit ("ctl") and one per
// board (named by its number). It logs every two-byte word in arrival order as
// "<device> XX YY" and keeps each board's last word decoded as a 12-bit image.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/sim/device.h"

namespace varnel::sim {

class RelayUnitSim {
 public:
  explicit RelayUnitSim(const std::vector<int>& boards);
  LineDevice& unit() { return unit_; }
  // The board devices by name, for Vxi11Server::Options::more_devices.
  std::vector<std::pair<std::string, LineDevice*>> board_devices();

  std::vector<std::string> take_log();
  std::uint16_t image(int board) const;

 private:
  Response take(const std::string& name, const std::string& chunk);

  LineDevice unit_;
  std::map<int, std::unique_ptr<LineDevice>> boards_;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::map<int, std::uint16_t> images_;
};

}  // namespace varnel::sim
