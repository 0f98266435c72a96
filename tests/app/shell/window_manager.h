// A display of the test's own with a window manager on it (Xvfb and openbox), for what only
// a window manager decides: which window stays in front of which. Started once for the test
// program, before the Qt view opens its connection; stopped at its end. Window properties
// are read the way a technician reads them, with xprop.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fixtures/hang_bound.h"

namespace varnel::testing {

class WindowManagerDisplay {
 public:
  WindowManagerDisplay() = default;
  WindowManagerDisplay(const WindowManagerDisplay&) = delete;
  WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;
  ~WindowManagerDisplay() {
    for (pid_t pid : {wm_, server_})
      if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
    if (log_ >= 0) ::close(log_);
  }

  // Why the window tests cannot run here: a tool that is not installed; "" when all are.
  static std::string missing_tool() {
    for (const char* tool : {"Xvfb", "openbox", "xprop"})
      if (!on_path(tool)) return std::string(tool) + " is not installed";
    return "";
  }

  // Starts both where missing_tool() found them; "" when they run, else why not. DISPLAY then
  // names the new display.
  std::string start() {
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    // Xvfb picks a free display itself and writes its number to descriptor 3 when ready.
    // Without -noreset it resets whenever its last client leaves, and until openbox has
    // connected that is every xprop below: the display would be reset under openbox's start,
    // its connection racing each reset.
    server_ =
        spawn({"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
              fds[1], -1);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (number.size() < 8) {
      pollfd ready{fds[0], POLLIN, 0};
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
              .count());
      if (left <= 0) break;
      const int polled = ::poll(&ready, 1, left);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) break;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (server_ <= 0 || number.empty()) return "Xvfb did not start";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    // openbox's messages go to an unnamed file, so that a failure can show them.
    log_ = static_cast<int>(::syscall(SYS_memfd_create, "openbox", 1u /* MFD_CLOEXEC */));
    wm_ = spawn({"openbox", "--sm-disable"}, -1, log_);
    if (wm_ <= 0) return "openbox did not start";
    // The window manager is there once it names its check window on the root.
    while (std::chrono::steady_clock::now() < deadline) {
      if (run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return "";
      int status = 0;
      if (::waitpid(wm_, &status, WNOHANG) == wm_) {
        wm_ = -1;
        return "openbox on display :" + number + " ended (" + ended_how(status) +
               ") before it took the display" + log_text();
      }
      ::usleep(50000);
    }
    return "openbox did not take display :" + number + " within " + std::to_string(std::chrono::ceil<std::chrono::seconds>(kStartBound).count()) +
           " s" + log_text();
  }

  // The owner a window gives the window manager (WM_TRANSIENT_FOR), 0 when none.
  static unsigned long transient_for(unsigned long window) {
    return id_in(run("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR"));
  }
  // The window type it gives (_NET_WM_WINDOW_TYPE), as xprop writes it.
  static std::string window_type(unsigned long window) {
    return run("xprop -id " + std::to_string(window) + " _NET_WM_WINDOW_TYPE");
  }
  // The states it has (_NET_WM_STATE), as xprop writes them.
  static std::string states(unsigned long window) {
    return run("xprop -id " + std::to_string(window) + " _NET_WM_STATE");
  }
  // The title its frame shows (_NET_WM_NAME), "" when none.
  static std::string title(unsigned long window) {
    const std::string out = run("xprop -id " + std::to_string(window) + " _NET_WM_NAME");
    const std::size_t open = out.find('"'), close = out.rfind('"');
    return open == std::string::npos || close == open ? "" : out.substr(open + 1, close - open - 1);
  }
  // The window that has the keyboard, as the window manager says (_NET_ACTIVE_WINDOW).
  static unsigned long active() { return id_in(run("xprop -root _NET_ACTIVE_WINDOW")); }
  // The operator's mouse and keys through the X server (xdotool), where xdotool is installed:
  // false when it is not.
  static bool operate(const std::string& xdotool_arguments) {
    if (!on_path("xdotool")) return false;
    run("xdotool " + xdotool_arguments);
    return true;
  }
  // The managed windows from the bottom to the top, as the window manager stacks them.
  static std::vector<unsigned long> stacking() {
    const std::string out = run("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> ids;
    for (std::size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
      ids.push_back(std::stoul(out.substr(at), nullptr, 16));
    return ids;
  }

 private:
  static bool on_path(const char* tool) {
    return run(std::string("command -v ") + tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
  }
  static std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    return out;
  }
  static unsigned long id_in(const std::string& xprop_line) {
    const std::size_t at = xprop_line.find("window id # 0x");
    return at == std::string::npos ? 0 : std::stoul(xprop_line.substr(at + 12), nullptr, 16);
  }
  static std::string ended_how(int status) {
    if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
  }
  // The last of what openbox wrote, as ": <text>"; "" when it wrote nothing.
  std::string log_text() const {
    if (log_ < 0) return "";
    const off_t size = ::lseek(log_, 0, SEEK_END);
    if (size <= 0) return "";
    std::string text(static_cast<std::size_t>(std::min<off_t>(size, 2000)), '\0');
    const ssize_t n = ::pread(log_, text.data(), text.size(), size - static_cast<off_t>(text.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text.empty() ? "" : ": " + text;
  }
  // The program with its standard output and input on /dev/null and its errors on `err` (when
  // not -1, else /dev/null); `fd3` (when not -1) becomes its descriptor 3.
  static pid_t spawn(std::vector<const char*> argv, int fd3, int err) {
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Copies above the standard numbers first: any of them may be numbered 0 to 3 themselves.
    const int null = ::fcntl(::open("/dev/null", O_RDWR), F_DUPFD, 10);
    const int keep3 = fd3 >= 0 ? ::fcntl(fd3, F_DUPFD, 10) : -1;
    const int keep2 = err >= 0 ? ::fcntl(err, F_DUPFD, 10) : null;
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(keep2, 2);
    if (keep3 >= 0) ::dup2(keep3, 3);
    ::execvp(argv[0], const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }

  // Under a loaded machine both start within seconds; the bound only ends a start that hangs.
  static constexpr std::chrono::milliseconds kStartBound = varnel::testing::kHangBound;
  pid_t server_ = -1, wm_ = -1;
  int log_ = -1;
};

}  // namespace varnel::testing
