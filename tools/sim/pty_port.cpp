#include "tools/sim/pty_port.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/io/port_map.h"
#include "tools/sim/stream_util.h"

namespace varnel::sim {

namespace {

struct SpeedName {
  speed_t code;
  long baud;
};
constexpr SpeedName kSpeeds[] = {
    {B300, 300},       {B600, 600},       {B1200, 1200},     {B2400, 2400},     {B4800, 4800},
    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
    {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

}  // namespace

PtyPort::PtyPort(LineDevice& device, int com) : device_(device), com_(com) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {0};
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0 ||
      !detail::make_wake_pipe(wake_)) {
    detail::close_fd(master_);
    return;
  }
  slave_path_ = name;
  slave_keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  termios t{};
  if (slave_keep_ >= 0 && tcgetattr(slave_keep_, &t) == 0) {
    // No echo, no line editing, no CR/LF translation: bytes pass as they are.
    cfmakeraw(&t);
    tcsetattr(slave_keep_, TCSANOW, &t);
  }
  int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  if (com_ > 0) io::register_com_port(com_, slave_path_);
  device_.attach(this);
  thread_ = std::thread([this] { run(); });
}

PtyPort::~PtyPort() {
  device_.detach(this);
  hangup();
  if (com_ > 0) io::unregister_com_port(com_);
  detail::close_fd(wake_[0]);
  detail::close_fd(wake_[1]);
}

std::string PtyPort::resource() const { return "ASRL" + std::to_string(com_) + "::INSTR"; }

LineSettings PtyPort::line_settings() const {
  LineSettings s;
  termios t{};
  if (slave_keep_ < 0 || tcgetattr(slave_keep_, &t) != 0) return s;
  speed_t code = cfgetospeed(&t);
  for (const auto& sp : kSpeeds) {
    if (sp.code == code) s.baud = sp.baud;
  }
  switch (t.c_cflag & CSIZE) {
    case CS5: s.data_bits = 5; break;
    case CS6: s.data_bits = 6; break;
    case CS7: s.data_bits = 7; break;
    default: s.data_bits = 8; break;
  }
  if (t.c_cflag & PARENB) {
    bool odd = t.c_cflag & PARODD;
    s.parity = (t.c_cflag & CMSPAR) ? (odd ? 'M' : 'S') : (odd ? 'O' : 'E');
  }
  s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
  s.rts_cts = t.c_cflag & CRTSCTS;
  s.xon_xoff = t.c_iflag & IXON;
  return s;
}

void PtyPort::hangup() {
  stop_ = true;
  detail::wake(wake_);
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(write_mutex_);
  std::lock_guard<std::mutex> line(line_mutex_);
  detail::close_fd(master_);
  detail::close_fd(slave_keep_);
}

bool PtyPort::wait_readable(Millis timeout) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(write_mutex_);
    // A copy, so that the device may write (and hang up) while this waits. The line's input
    // is one for every open of the slave: this open sees what the client's does.
    fd = slave_keep_ < 0 ? -1 : ::fcntl(slave_keep_, F_DUPFD_CLOEXEC, 0);
  }
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  const bool readable = ::poll(&p, 1, static_cast<int>(timeout.count())) > 0 && (p.revents & POLLIN);
  ::close(fd);
  return readable;
}

bool PtyPort::wait_idle(Millis bound) {
  return varnel::testing::wait_until([&] {
    std::lock_guard<std::mutex> lock(line_mutex_);
    if (master_ < 0) return true;
    // busy_ is looked at after the line: bytes gone from it were taken by the thread,
    // which was busy before it took them. An answer longer than the line holds waits for
    // the client to read: that is as far as the device can go.
    if (!detail::input_waiting(master_) && (!busy_ || (writing_ && !detail::room_to_write(master_)))) {
      detail::input_waiting(slave_keep_);
      return true;
    }
    return false;
  }, bound, std::chrono::microseconds(200));
}

void PtyPort::write_all(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(write_mutex_);
  if (master_ < 0 || bytes.empty()) return;
  writing_ = true;
  const bool written = detail::write_fully(master_, bytes);
  writing_ = false;
  if (written) device_.transcript().add(Transcript::Direction::Sent, bytes);
}

void PtyPort::send_unsolicited(const std::string& bytes) { write_all(bytes); }

void PtyPort::run() {
  char buf[4096];
  while (!stop_) {
    pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
    if (stop_) break;
    if (p[1].revents & POLLIN) {
      while (::read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    if (!(p[0].revents & POLLIN)) continue;
    busy_ = true;
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) {
      busy_ = false;
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // EIO: no slave open at the moment; wait for the next client.
      detail::sleep_unless(Millis{5}, stop_);
      continue;
    }
    for (const Response& r : device_.receive(std::string_view(buf, static_cast<std::size_t>(n)))) {
      detail::sleep_unless(r.delay, stop_);
      write_all(r.bytes);
      if (r.disconnect) {
        device_.control("DISCONNECT");
        std::lock_guard<std::mutex> lock(write_mutex_);
        std::lock_guard<std::mutex> line(line_mutex_);
        detail::close_fd(master_);
        detail::close_fd(slave_keep_);
        busy_ = false;
        return;
      }
    }
    busy_ = false;
  }
}

}  // namespace varnel::sim
