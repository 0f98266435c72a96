// A simulated switch-card system on a serial port (put it on a PtyPort). Binary cards
// (7294, 7517): three-byte frames 0xF0, image byte, 0x80 | byte << 4 | card, and the reset
// byte 0x00. ASCII cards (7821): "WRT=" card, byte, two hex digits, CR LF, answered with
// the echo "WRT:...", and "RST" CR LF answered with "RST*" CR LF. The images it keeps are
// what the cards received.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "tools/sim/device.h"

namespace varnel::sim {

class CardSystemSim {
 public:
  enum class Protocol { kBinary, kAscii };
  enum class ReplyMode { kEcho, kSilent, kShort, kWrong };

  explicit CardSystemSim(Protocol protocol);
  LineDevice& device() { return device_; }

  std::uint8_t image(int card, int byte) const;
  int resets() const;
  void set_reply_mode(ReplyMode mode);

 private:
  Response take(const std::string& chunk);

  Protocol protocol_;
  LineDevice device_;
  mutable std::mutex mutex_;
  std::string pending_;
  std::uint8_t images_[16][16] = {};
  int resets_ = 0;
  ReplyMode mode_ = ReplyMode::kEcho;
};

}  // namespace varnel::sim
