/*
 * Passes raw chunks from the unit's device and each board's device to one handler that, under one
 * mutex, cuts them into two-byte words for a shared log, and for boards also stores each word as
 * that board's image; take_log drains the log and image reads the latest image.
 */
#include "tools/sim/relay_unit_sim.h"

#include <cstdio>

namespace varnel::sim {

RelayUnitSim::RelayUnitSim(const std::vector<int>& boards) {
  unit_.set_raw();
  unit_.set_handler([this](const std::string& chunk) { return take("ctl", chunk); });
  for (int b : boards) {
    auto device = std::make_unique<LineDevice>();
    device->set_raw();
    const std::string name = std::to_string(b);
    // The name is captured by value, so each board's handler tags its words with that board's
    // number.
    device->set_handler([this, name](const std::string& chunk) { return take(name, chunk); });
    boards_[b] = std::move(device);
  }
}

std::vector<std::pair<std::string, LineDevice*>> RelayUnitSim::board_devices() {
  std::vector<std::pair<std::string, LineDevice*>> out;
  for (auto& [b, device] : boards_) out.emplace_back(std::to_string(b), device.get());
  return out;
}

std::vector<std::string> RelayUnitSim::take_log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(log_, {});
}

std::uint16_t RelayUnitSim::image(int board) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = images_.find(board);
  // A board that never received a word reads as 0.
  return it == images_.end() ? 0 : it->second;
}

Response RelayUnitSim::take(const std::string& name, const std::string& chunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A trailing odd byte is not logged; bytes 1A 34 on board 3 log "3 1A 34" and set image 0x0A34.
  for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) {
    const auto hi = static_cast<unsigned char>(chunk[i]);
    const auto lo = static_cast<unsigned char>(chunk[i + 1]);
    char entry[32];
    std::snprintf(entry, sizeof entry, "%s %02X %02X", name.c_str(), hi, lo);
    log_.emplace_back(entry);
    // Only board names are numbers, so stoi never sees "ctl".
    if (name != "ctl") images_[std::stoi(name)] = static_cast<std::uint16_t>(((hi & 0x0F) << 8) | lo);
  }
  return silence();
}

}  // namespace varnel::sim
