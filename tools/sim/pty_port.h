// A simulated serial instrument on a pseudo-terminal: the device answers on the master
// side, the client opens the slave like any serial port, through the COM number that
// the constructor registers in the port map.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tools/sim/device.h"

namespace varnel::sim {

// The line settings the client last gave the port. A pseudo-terminal has no wire and
// keeps no framing: it always shows 8 data bits and no parity.
struct LineSettings {
  long baud = 0;
  int data_bits = 0;
  char parity = 'N';  // 'N', 'O', 'E', 'M', 'S'
  int stop_bits = 0;  // 1 or 2
  bool rts_cts = false;
  bool xon_xoff = false;
};

class PtyPort final : public LineDevice::Link {
 public:
  // com 1..255 registers the slave as COM<com> until the port is destroyed; 0 does not.
  PtyPort(LineDevice& device, int com);
  ~PtyPort() override;
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& slave_path() const { return slave_path_; }
  int com() const { return com_; }
  std::string resource() const;  // "ASRL<com>::INSTR"
  LineSettings line_settings() const;
  // The device disappears: the master closes and the slave hangs up.
  void hangup();
  // Waits until the client can read something the device sent: the pseudo-terminal hands
  // the bytes to the client's side on a kernel worker, a moment after the device wrote them.
  // False after the time-out, or once the port hung up.
  bool wait_readable(Millis timeout);
  // Waits until the device has taken in everything the client wrote and written all its
  // answers, and what it wrote is in the client's side of the line (a read there finds it);
  // false when it is still busy after `bound`.
  bool wait_idle(Millis bound);

  void send_unsolicited(const std::string& bytes) override;
  void service_request() override {}

 private:
  void run();
  void write_all(const std::string& bytes);

  LineDevice& device_;
  int com_;
  int master_ = -1;
  int slave_keep_ = -1;  // keeps the line open between client sessions
  int wake_[2] = {-1, -1};
  std::string slave_path_;
  std::mutex write_mutex_;
  std::mutex line_mutex_;          // held to close the line, and to look at it from another thread
  std::atomic<bool> busy_{false};  // from taking bytes off the line until they are answered
  std::atomic<bool> writing_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace varnel::sim
