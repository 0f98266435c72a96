// Runs a piece of a test as another user: a child process that drops to uid and gid 65534
// (no supplementary groups) runs the body and hands back the text it returns. Only root can
// do that; a test that needs it skips visibly otherwise.
#pragma once

#include <grp.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace varnel::testing {

inline constexpr unsigned kOtherUser = 65534;

inline bool can_act_as_other_user() { return ::geteuid() == 0; }

// Runs body in a child process (which may change what only it should: its user, its mounts,
// its limits) and hands back the text body returns; nothing when prepare failed in the child
// or the child died.
inline std::optional<std::string> in_child_process(const std::function<bool()>& prepare,
                                                   const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(out[0]);
    if (!prepare()) ::_exit(1);
    const std::string text = body();
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(2);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// For the body of in_child_process: a file system of this child's own (tmpfs, with options
// such as "size=16k,mode=0755") on folder, in a private mount namespace, so no other process
// sees it and it goes with the child. Empty when mounted, else "skip: " and why not, for the
// test to skip with.
inline std::string mount_own_file_system(const std::string& folder, const char* options) {
  if (::unshare(CLONE_NEWNS) != 0) return std::string("skip: no private mount namespace: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("varnel-test", folder.c_str(), "tmpfs", 0, options) != 0)
    return "skip: no file system of its own on " + folder + ": " + std::strerror(errno);
  return {};
}

// Each file and folder under folder with its owner, to find what a test's process made or
// changed there.
inline std::map<std::string, uid_t> owners_under(const std::string& folder) {
  std::map<std::string, uid_t> owners;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) == 0) owners[it->path().string()] = st.st_uid;
  }
  return owners;
}

// Drops this process for good to the other user: its ids, with no supplementary groups.
inline bool become_other_user() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
         ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

// The body's text, or nothing when the child could not drop its privileges or died. The
// child gets a state folder home of that user's own ($XDG_STATE_HOME, where a file written
// in place keeps its old text), removed with what is in it when the body returns.
inline std::optional<std::string> as_other_user(const std::function<std::string()>& body) {
  std::string state = "/tmp/varnel-other-state-XXXXXX";
  return in_child_process(
      [&state] {
        return become_other_user() && ::mkdtemp(state.data()) != nullptr &&
               ::setenv("XDG_STATE_HOME", state.c_str(), 1) == 0;
      },
      [&] {
        std::string text = body();
        std::error_code ec;
        std::filesystem::remove_all(state, ec);
        return text;
      });
}

}  // namespace varnel::testing
