// A simulated instrument behind a raw TCP socket on the loopback interface. It serves one
// connection at a time and accepts the next one when that closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tools/sim/device.h"

namespace varnel::sim {

class TcpServer final : public LineDevice::Link {
 public:
  // port 0 takes any free port; address is a loopback address (127.x.y.z), so that
  // servers on one fixed port can run side by side.
  explicit TcpServer(LineDevice& device, std::uint16_t port = 0, std::string address = "127.0.0.1");
  ~TcpServer() override;
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  bool ok() const { return listen_ >= 0; }
  std::uint16_t port() const { return port_; }
  std::string resource() const;  // "TCPIP::<address>::<port>::SOCKET"
  const std::string& address() const { return address_; }
  int connections() const { return connections_; }
  // Closes the current connection, as a peer that goes away.
  void drop_connection();
  // Waits until the client's side has taken in all the device sent on the connection (its
  // peer acknowledged every byte); false after the time-out or without a connection.
  bool wait_delivered(Millis timeout);
  // Waits until no connection waits to be served and the device has taken in everything
  // the client sent and sent all its answers (a connection the client closed is closed
  // here too); false when it is still busy after `bound`.
  bool wait_idle(Millis bound);

  void send_unsolicited(const std::string& bytes) override;
  void service_request() override {}

 private:
  void run();
  void serve(int fd);

  LineDevice& device_;
  std::string address_;
  int listen_ = -1;
  std::uint16_t port_ = 0;
  int wake_[2] = {-1, -1};
  std::mutex conn_mutex_;
  int conn_ = -1;
  std::atomic<int> connections_{0};
  std::atomic<bool> busy_{false};  // from taking a connection or bytes until they are served
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace varnel::sim
