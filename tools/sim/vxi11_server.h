// A simulated VXI-11 instrument on the loopback interface: an RPC port mapper and the
// core channel (create link, device write, read, read status byte, trigger, clear,
// remote, local, enable service request, interrupt channel, destroy link). The device's
// responses become messages that device reads fetch; a response ends with END.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/device.h"

namespace varnel::sim {

class Vxi11Server final : public LineDevice::Link {
 public:
  struct Options {
    std::string device_name = "inst0";  // the one device name create_link accepts
    std::uint32_t max_receive_size = 1024;
    // Points the I/O layer's VXI-11 opens at this server's port mapper while it lives.
    bool serve_this_process = true;
  };

  explicit Vxi11Server(LineDevice& device);
  Vxi11Server(LineDevice& device, Options options);
  ~Vxi11Server() override;
  Vxi11Server(const Vxi11Server&) = delete;
  Vxi11Server& operator=(const Vxi11Server&) = delete;

  bool ok() const { return mapper_listen_ >= 0 && core_listen_ >= 0; }
  std::uint16_t portmapper_port() const { return mapper_port_; }
  std::uint16_t core_port() const { return core_port_; }
  std::string resource() const;  // "TCPIP::127.0.0.1::<device>::INSTR"
  int links() const { return links_; }  // links created so far
  // Closes every open connection, as an instrument that goes away.
  void drop_connections();

  void send_unsolicited(const std::string& bytes) override;
  void service_request() override;

 private:
  struct Message {
    std::chrono::steady_clock::time_point ready;
    std::string bytes;
    bool disconnect = false;  // close the connection once it was read
  };
  void accept_loop(int listen_fd, bool mapper);
  void serve(int fd, bool mapper);
  bool handle_call(int fd, const std::vector<std::uint8_t>& call, bool mapper);
  void queue_responses(const std::vector<Response>& responses);

  LineDevice& device_;
  Options options_;
  int mapper_listen_ = -1;
  int core_listen_ = -1;
  std::uint16_t mapper_port_ = 0;
  std::uint16_t core_port_ = 0;
  std::uint16_t previous_mapper_port_ = 0;
  int wake_[2] = {-1, -1};

  std::mutex mutex_;
  std::condition_variable output_changed_;
  std::deque<Message> output_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::int32_t next_link_ = 1;
  std::atomic<int> links_{0};
  bool drop_requested_ = false;
  // Interrupt channel (service requests)
  std::uint32_t intr_addr_ = 0;
  std::uint16_t intr_port_ = 0;
  std::uint32_t intr_prog_ = 0;
  std::uint32_t intr_vers_ = 0;
  bool srq_enabled_ = false;
  std::string srq_handle_;
  int intr_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread mapper_thread_;
  std::thread core_thread_;
};

}  // namespace varnel::sim
