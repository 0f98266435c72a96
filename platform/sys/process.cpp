#include "platform/sys/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace varnel::sys {

namespace {
constexpr char kRaise = 'R';
// A name held by another user counts as no instance (anyone can bind an abstract name),
// and the next name of this user is tried, so nobody else can keep the program from
// starting. Every copy of this user walks the same names in the same order.
constexpr int kNameAttempts = 8;

// Abstract-namespace socket address: it disappears with the process, so a crash
// never leaves a stale lock behind.
socklen_t make_address(const std::string& name, int attempt, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // Appended piece by piece: gcc 12 warns (-Wrestrict, falsely) on the chained operator+.
  std::string key = name;
  key += '-';
  key += std::to_string(::geteuid());
  if (attempt > 0) {
    key += '-';
    key += std::to_string(attempt);
  }
  const std::size_t n = std::min(key.size(), sizeof addr.sun_path - 2);
  std::memcpy(addr.sun_path + 1, key.data(), n);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// True when the socket at addr is this user's program (checked by the listener's user
// id); with activate it is asked to come to the front. A socket that takes no connection
// now (not listening, or its queue full: the connect does not wait) is not ours.
bool held_by_this_user(const sockaddr_un& addr, socklen_t len, bool activate) {
  const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (c < 0) return false;
  bool mine = false;
  if (::connect(c, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
    ucred cred{};
    socklen_t n = sizeof cred;
    mine = ::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0 && cred.uid == ::geteuid();
    if (mine && activate) {
      const char msg = kRaise;
      [[maybe_unused]] auto w = ::write(c, &msg, 1);
    }
  }
  ::close(c);
  return mine;
}
}  // namespace

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

InstanceCheck SingleInstance::acquire(const std::string& name, bool activate_other) {
  if (fd_ >= 0) return InstanceCheck::First;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    sockaddr_un addr;
    const socklen_t len = make_address(name, attempt, addr);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return InstanceCheck::Error;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
      if (::listen(s, 4) != 0) {
        ::close(s);
        return InstanceCheck::Error;
      }
      fd_ = s;
      return InstanceCheck::First;
    }
    const int err = errno;
    ::close(s);
    if (err != EADDRINUSE) return InstanceCheck::Error;
    if (held_by_this_user(addr, len, activate_other)) return InstanceCheck::OtherRunning;
  }
  // Every name is held by others: run all the same, without raise requests.
  return InstanceCheck::First;
}

bool SingleInstance::take_raise_request() {
  if (fd_ < 0) return false;
  // Every pending connection is taken; only a request byte from a copy of this user counts
  // (a second start that only looks for this one, or someone else, raises nothing).
  bool raise = false;
  for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    ucred cred{};
    socklen_t n = sizeof cred;
    if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0 && cred.uid == ::geteuid()) {
      // The byte follows the connection at once; the sender closes right after it.
      pollfd p{c, POLLIN, 0};
      char msg = 0;
      if (::poll(&p, 1, 200) > 0 && ::recv(c, &msg, 1, MSG_DONTWAIT) == 1 && msg == kRaise) raise = true;
    }
    ::close(c);
  }
  return raise;
}

namespace {

// Starts program detached (own session, not our child). With end_fd >= 0 a watcher stays
// between the session and the program and writes the program's exit status (an int, -1
// when a signal ended it) to end_fd once it ends.
bool start_in_session(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workdir, int end_fd) {
  // Everything the children need is built before fork: after it only async-signal-safe calls.
  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return false;
  }
  if (pid == 0) {
    ::close(pipefd[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    if (end_fd >= 0) {
      const pid_t started = ::fork();
      if (started < 0) ::_exit(1);
      if (started > 0) {
        // The watcher: only the program reports a failed start through the pipe.
        ::close(pipefd[1]);
        int status = 0;
        while (::waitpid(started, &status, 0) < 0 && errno == EINTR) {
        }
        const int result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        [[maybe_unused]] auto w = ::write(end_fd, &result, sizeof result);
        ::_exit(0);
      }
    }
    if (!workdir.empty() && ::chdir(workdir.c_str()) != 0) {
      const int e = errno;
      [[maybe_unused]] auto w = ::write(pipefd[1], &e, sizeof e);
      ::_exit(127);
    }
    ::execv(program.c_str(), argv.data());
    const int e = errno;
    [[maybe_unused]] auto w = ::write(pipefd[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(pipefd[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes on a successful exec (close-on-exec) or carries the errno of a failure.
  int child_errno = 0;
  ssize_t n;
  while ((n = ::read(pipefd[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
  }
  ::close(pipefd[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace

bool start_detached(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workdir) {
  return start_in_session(program, args, workdir, -1);
}

WatchedProgram::~WatchedProgram() {
  if (fd_ >= 0) ::close(fd_);
}

bool WatchedProgram::start(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workdir) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  int end[2];
  if (::pipe2(end, O_CLOEXEC) != 0) return false;
  const bool started = start_in_session(program, args, workdir, end[1]);
  ::close(end[1]);
  if (started) {
    fd_ = end[0];
  } else {
    ::close(end[0]);
  }
  return started;
}

bool WatchedProgram::ended(int& status) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  int result = -1;
  ssize_t n;
  while ((n = ::read(fd_, &result, sizeof result)) < 0 && errno == EINTR) {
  }
  // A watcher gone without a word (killed) leaves the end unknown: no failure is claimed.
  status = n == static_cast<ssize_t>(sizeof result) ? result : 0;
  ::close(fd_);
  fd_ = -1;
  return true;
}

}  // namespace varnel::sys
