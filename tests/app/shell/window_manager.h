// A display of the test's own with a window manager on it (Xvfb and openbox), for what only
// a window manager decides: which window stays in front of which. Started once for the test
// program, before the Qt view opens its connection; stopped at its end. Window properties
// are read the way a technician reads them, with xprop.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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
  }

  // Starts both; "" when they run, else why not. DISPLAY then names the new display.
  std::string start() {
    for (const char* tool : {"Xvfb", "openbox", "xprop"})
      if (!on_path(tool)) return std::string(tool) + " is not installed";
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    // Xvfb picks a free display itself and writes its number to descriptor 3 when ready.
    server_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (server_ <= 0 || number.empty()) return "Xvfb did not start";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    wm_ = spawn({"openbox", "--sm-disable"}, -1);
    if (wm_ <= 0) return "openbox did not start";
    // The window manager is there once it names its check window on the root.
    for (int i = 0; i < 400; ++i) {
      if (run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return "";
      ::usleep(25000);
    }
    return "openbox did not take the display";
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
  // The program with its output discarded; `fd3` (when not -1) becomes its descriptor 3.
  static pid_t spawn(std::vector<const char*> argv, int fd3) {
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (fd3 >= 0 && fd3 != 3) ::dup2(fd3, 3);
    ::execvp(argv[0], const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }

  pid_t server_ = -1, wm_ = -1;
};

}  // namespace varnel::testing
