/*
 * Simulates the switch cards by collecting the bytes that arrive in pending_ and decoding each
 * complete frame or line into the 16 by 16 image array, counting resets. Binary frames are decoded
 * byte by byte and never answered; ASCII lines end at CR LF and are answered according to the
 * reply mode. An incomplete frame or line stays buffered until a later chunk completes it.
 */
#include "tools/sim/card_sim.h"

#include <cstdlib>
#include <cstring>

namespace varnel::sim {

CardSystemSim::CardSystemSim(Protocol protocol) : protocol_(protocol) {
  device_.set_raw();
  // take gets each chunk as it arrives, so it must keep partial input in pending_ between calls.
  device_.set_handler([this](const std::string& chunk) { return take(chunk); });
}

std::uint8_t CardSystemSim::image(int card, int byte) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Card and byte are masked to 0..15, so an out-of-range index wraps around instead of leaving
  // the array.
  return images_[card & 15][byte & 15];
}

int CardSystemSim::resets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resets_;
}

void CardSystemSim::set_reply_mode(ReplyMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = mode;
}

Response CardSystemSim::take(const std::string& chunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ += chunk;
  std::string out;
  if (protocol_ == Protocol::kBinary) {
    std::size_t at = 0;
    while (at < pending_.size()) {
      const auto first = static_cast<unsigned char>(pending_[at]);
      if (first == 0x00) {
        std::memset(images_, 0, sizeof images_);
        ++resets_;
        ++at;
      } else if (first == 0xF0) {
        // A frame cut off at the end of the chunk stays in pending_ for the next call.
        if (pending_.size() - at < 3) break;
        const auto value = static_cast<unsigned char>(pending_[at + 1]);
        const auto address = static_cast<unsigned char>(pending_[at + 2]);
        // The low nibble of the address is the card and bits 4 to 6 are the byte: F0 5A 93 sets
        // card 3, byte 1 to 0x5A.
        images_[address & 0x0F][(address >> 4) & 0x07] = value;
        at += 3;
      } else {
        ++at;  // noise
      }
    }
    pending_.erase(0, at);
    return reply(out);
  }
  for (std::size_t end; (end = pending_.find("\r\n")) != std::string::npos;) {
    const std::string command = pending_.substr(0, end);
    pending_.erase(0, end + 2);
    std::string echo;
    // For example "WRT=3A5F" sets card 3, byte 10 to 0x5F and echoes "WRT:3A5F" CR LF.
    if (command.size() == 8 && command.compare(0, 4, "WRT=") == 0) {
      const int card = static_cast<int>(std::strtol(command.substr(4, 1).c_str(), nullptr, 16));
      const int byte = static_cast<int>(std::strtol(command.substr(5, 1).c_str(), nullptr, 16));
      images_[card][byte] = static_cast<std::uint8_t>(std::strtol(command.substr(6, 2).c_str(), nullptr, 16));
      echo = "WRT:" + command.substr(4) + "\r\n";
    } else if (command == "RST") {
      std::memset(images_, 0, sizeof images_);
      ++resets_;
      echo = "RST*\r\n";
    }
    // The mode applies to every complete line, unknown ones included: kEcho sends nothing for
    // them, while kShort and kWrong still answer.
    switch (mode_) {
      case ReplyMode::kEcho: out += echo; break;
      case ReplyMode::kSilent: break;
      case ReplyMode::kShort: out += "WR"; break;
      case ReplyMode::kWrong: out += "ERR=000000\r\n"; break;
    }
  }
  return reply(out);
}

}  // namespace varnel::sim
