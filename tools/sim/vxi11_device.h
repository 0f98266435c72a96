// The instrument side of a simulated VXI-11 core channel, apart from the RPC stack that
// carries it: links, the device's messages that device reads fetch (a response ends with
// END), the status byte and service requests. Vxi11Server carries it over the project's own
// RPC code; the test instrument built with rpcgen over the system's RPC library carries the
// same device, so the two stacks meet one behaviour.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/sim/device.h"

namespace varnel::sim {

class Vxi11Device final : public LineDevice::Link {
 public:
  struct Options {
    std::string device_name = "inst0";  // the device name create_link accepts
    // Further names, each with a device of its own that takes the writes of its links
    // (a relay unit's boards); reads and control events stay with the first device.
    std::vector<std::pair<std::string, LineDevice*>> more_devices;
    std::uint32_t max_receive_size = 1024;
    Millis link_delay{0};  // create_link answers only after this (an instrument slow to link)
  };
  // Where the client listens for service requests (create_intr_chan).
  struct InterruptChannel {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::uint32_t program = 0;
    std::uint32_t version = 0;
    unsigned generation = 0;  // changes with every create_intr_chan
  };
  // Sends one device_intr_srq call with the handle on the channel; each carrier its own way.
  using RaiseInterrupt = std::function<void(const InterruptChannel& channel, const std::string& handle)>;

  Vxi11Device(LineDevice& device, Options options, RaiseInterrupt raise);
  ~Vxi11Device() override;
  Vxi11Device(const Vxi11Device&) = delete;
  Vxi11Device& operator=(const Vxi11Device&) = delete;

  const Options& options() const { return options_; }

  // --- The core channel's procedures ---
  struct LinkReply {
    std::int32_t error = 0;
    std::int32_t link = 0;
    std::uint32_t max_receive_size = 0;
  };
  LinkReply create_link(const std::string& device_name);
  // The data of one device_write on a link. end (the END flag) ends a message as a line
  // feed does.
  void write(const std::string& data, bool end, std::int32_t link = 0);
  struct ReadReply {
    std::int32_t error = 0;
    std::uint32_t reason = 0;
    std::string data;
    bool close_after = false;  // the device goes away once this reply is sent
  };
  // false: no reply; the connection is to close (the device went away, or the server stops).
  bool read(std::uint32_t request, std::uint32_t io_timeout_ms, std::uint32_t flags, std::uint8_t term_char,
            ReadReply* reply);
  std::uint8_t read_status_byte();
  // "TRIGGER", "REMOTE", "LOCAL"
  void event(const char* name);
  void clear();
  void enable_service_requests(bool on, const std::string& handle);
  // family 0 (TCP) only.
  std::int32_t create_interrupt_channel(InterruptChannel channel, std::uint32_t family);
  std::int32_t destroy_interrupt_channel();
  void destroy_link();
  // A core connection closed.
  void connection_closed();

  // --- For the carrier and the tests ---
  // Waiting reads give up, so their carriers close the connections.
  void drop_connections();
  // Ends everything that waits; the carrier is going away.
  void stop();
  bool stopping() const { return stop_; }
  int links() const { return links_; }                    // links created so far
  int destroyed_links() const { return destroyed_links_; }  // destroy_link calls so far

  void send_unsolicited(const std::string& bytes) override;
  void service_request() override;

 private:
  struct Message {
    std::chrono::steady_clock::time_point ready;
    std::string bytes;
    bool disconnect = false;  // close the connection once it was read
  };
  void queue_responses(const std::vector<Response>& responses);  // mutex_ held

  LineDevice& device_;
  Options options_;
  RaiseInterrupt raise_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Message> output_;
  std::int32_t next_link_ = 1;
  std::map<std::int32_t, LineDevice*> link_devices_;  // links to a further device
  bool drop_requested_ = false;
  bool srq_enabled_ = false;
  std::string srq_handle_;
  InterruptChannel channel_;
  std::atomic<int> links_{0};
  std::atomic<int> destroyed_links_{0};
  std::atomic<bool> stop_{false};
};

// A Vxi11Device on the network, whatever RPC stack carries it, as the tests use it.
class Vxi11Instrument {
 public:
  virtual ~Vxi11Instrument() = default;
  virtual bool ok() const = 0;
  virtual std::string resource() const = 0;  // "TCPIP::127.0.0.1::<device>::INSTR"
  virtual std::uint16_t core_port() const = 0;
  // Has the port mapper name another port for the core channel (a relay in front of it).
  virtual void advertise_core_port(std::uint16_t port) = 0;
  // Closes every open connection, as an instrument that goes away.
  virtual void drop_connections() = 0;
  virtual int links() const = 0;            // links created so far
  virtual int destroyed_links() const = 0;  // destroy_link calls so far
};

}  // namespace varnel::sim
