// A simulated VXI-11 instrument on the loopback interface: an RPC port mapper and the
// core channel (create link, device write, read, read status byte, trigger, clear,
// remote, local, enable service request, interrupt channel, destroy link) over the
// project's own RPC code, around a Vxi11Device.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/device.h"
#include "tools/sim/vxi11_device.h"

namespace varnel::sim {

class Vxi11Server final : public Vxi11Instrument {
 public:
  struct Options : Vxi11Device::Options {
    // Points the I/O layer's VXI-11 opens at this server's port mapper while it lives.
    bool serve_this_process = true;
  };

  explicit Vxi11Server(LineDevice& device);
  Vxi11Server(LineDevice& device, Options options);
  ~Vxi11Server() override;
  Vxi11Server(const Vxi11Server&) = delete;
  Vxi11Server& operator=(const Vxi11Server&) = delete;

  bool ok() const override { return mapper_listen_ >= 0 && core_listen_ >= 0; }
  std::uint16_t portmapper_port() const { return mapper_port_; }
  std::uint16_t core_port() const override { return core_port_; }
  void advertise_core_port(std::uint16_t port) override { advertised_port_ = port; }
  std::string resource() const override;
  int links() const override { return core_.links(); }
  int destroyed_links() const override { return core_.destroyed_links(); }
  void drop_connections() override;
  // Connection threads not yet joined: those still serving, and at most the few that
  // ended since the last connection came.
  std::size_t connection_threads() const;

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };
  void accept_loop(int listen_fd, bool mapper);
  void serve(int fd, bool mapper, Worker* self);
  bool handle_call(int fd, const std::vector<std::uint8_t>& call, bool mapper);
  void raise_interrupt(const Vxi11Device::InterruptChannel& channel, const std::string& handle);
  void join_finished();  // mutex_ held

  Options options_;
  Vxi11Device core_;
  int mapper_listen_ = -1;
  int core_listen_ = -1;
  std::uint16_t mapper_port_ = 0;
  std::uint16_t core_port_ = 0;
  std::atomic<std::uint16_t> advertised_port_{0};
  std::uint16_t previous_mapper_port_ = 0;
  int wake_[2] = {-1, -1};

  mutable std::mutex mutex_;
  std::vector<int> open_fds_;
  std::list<Worker> workers_;
  // The interrupt channel's connection, and the channel it was made for.
  std::mutex intr_mutex_;
  int intr_fd_ = -1;
  unsigned intr_generation_ = 0;
  std::atomic<bool> stop_{false};
  std::thread mapper_thread_;
  std::thread core_thread_;
};

}  // namespace varnel::sim
