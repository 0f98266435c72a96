// A Vxi11Device served by the system's ONC RPC library (libtirpc) through the code rpcgen
// makes from vxi11_core.x, and registered with the system's rpcbind: a VXI-11 instrument
// whose RPC framing owes nothing to the project's own. The core program number is one per
// rpcbind, so instruments of every process and user on the machine take turns; one lives in a
// process at a time. Tests only.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tools/sim/vxi11_device.h"

namespace varnel::sim {

class RpcgenInstrument final : public Vxi11Instrument {
 public:
  // Whether rpcbind answers, starting it where it does not run (this needs root); false
  // with the reason when it cannot.
  static bool available(std::string* why);

  RpcgenInstrument(LineDevice& device, Vxi11Device::Options options);
  ~RpcgenInstrument() override;
  RpcgenInstrument(const RpcgenInstrument&) = delete;
  RpcgenInstrument& operator=(const RpcgenInstrument&) = delete;

  bool ok() const override { return serving_; }
  const std::string& error() const { return error_; }  // why it is not ok
  std::string resource() const override;
  std::uint16_t core_port() const override { return port_; }
  void advertise_core_port(std::uint16_t port) override;
  void drop_connections() override;
  int links() const override { return core_.links(); }
  int destroyed_links() const override { return core_.destroyed_links(); }

  // For the RPC procedures.
  Vxi11Device& core() { return core_; }

 private:
  void run();
  void shut_down_connections();  // on the serving thread
  void raise_interrupt(const Vxi11Device::InterruptChannel& channel, const std::string& handle);

  Vxi11Device core_;
  std::string error_;
  int lock_fd_ = -1;  // holds the turn on rpcbind
  int listen_fd_ = -1;
  void* listener_ = nullptr;  // the listening SVCXPRT
  std::uint16_t port_ = 0;
  std::uint16_t previous_mapper_port_ = 0;
  bool serving_ = false;
  int wake_[2] = {-1, -1};
  std::atomic<bool> drop_{false};
  std::atomic<bool> stop_{false};
  std::mutex intr_mutex_;
  void* intr_client_ = nullptr;  // CLIENT of the interrupt channel
  unsigned intr_generation_ = 0;
  std::thread thread_;
};

}  // namespace varnel::sim
