// One running copy of the program per user, and detached helper programs.
#pragma once

#include <string>
#include <vector>

namespace varnel::sys {

enum class InstanceCheck {
  First,         // this is the only instance; it now listens for raise requests
  OtherRunning,  // another instance runs (and was asked to come to the front)
  Error,         // the check itself failed
};

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // name identifies the program; the check is per user. With activate_other, a running
  // instance is asked to bring its window to the front.
  InstanceCheck acquire(const std::string& name, bool activate_other);
  // True when a copy of this user asked for a raise since the last call (several requests
  // count as one); waits only for a connected copy's request byte.
  bool take_raise_request();
  // Lets another instance start (the next acquire of that name succeeds).
  void release();
  bool held() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// Starts program with args, detached from this process (own session, not our child),
// in workdir if given. No shell is involved. False if it could not be started.
bool start_detached(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workdir = {});

// A program started as start_detached does, with a line back that tells when it ended.
class WatchedProgram {
 public:
  WatchedProgram() = default;
  ~WatchedProgram();
  WatchedProgram(const WatchedProgram&) = delete;
  WatchedProgram& operator=(const WatchedProgram&) = delete;

  // As start_detached; a program started before is no longer watched.
  bool start(const std::string& program, const std::vector<std::string>& args,
             const std::string& workdir = {});
  // True, once, when the program has ended, with its exit status (-1: a signal ended it).
  // Never waits.
  bool ended(int& status);

 private:
  int fd_ = -1;
};

}  // namespace varnel::sys
