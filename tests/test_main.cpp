// Every test program's main. The code under test gets a home of its own for the run, with
// its configuration, cache and data folders inside: Qt's file dialogs, for one, keep their
// history in the configuration folder, and a test run must leave the user's home as it was.
// The home is a fresh folder in the build folder, gone when the run ends; it sits there
// directly, in no shared folder that a run as root could make and keep from the user (root
// in another user's build folder has it in the temporary folder, see home_base). A process
// that a crash or a kill ends keeps no destructor's promise: its progress file names the
// home, and the test command removes it.
//
// The cases of a suite share one process, so a case that crashes or hangs takes the cases
// after it with it, and GoogleTest's report is never written. Two things let the test
// command's summary (scripts/run-ctest.py) name them all the same:
// - a progress file beside the report (<report>.progress, when --gtest_output names an XML
//   file): first the home ("home <folder>"), then a line as each case starts ("start
//   Suite.Case") and ends ("end Suite.Case passed", "failed" or "skipped"), and, as the
//   process dies, the fatal signal ("signal SIGSEGV") or a sanitizer's report ("sanitizer");
// - a watchdog: a case still running after VARNEL_CASE_TIMEOUT seconds (300 unless set; 0
//   switches it off, for a debugger) is named on stderr and in the progress file
//   ("timeout Suite.Case 300") and the process aborts. What runs before the first case and
//   after the last, up to the process's end, has the same time.
// Sharing a process, a case also leaves what it changes in it to the cases after it: a case
// that leaves some of it changed fails (see CleanState).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

// The sanitizers' runtime, where it is linked in, calls this back as it ends the process
// after a report; elsewhere the weak symbol stays null.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// Root running the tests in another user's build folder (sudo make test-root) gets its home
// in the temporary folder instead: the code under test takes no folder of another user's tree
// as root's own, and would otherwise fall back to root's real home and leave its state
// folder there.
std::filesystem::path home_base(const std::filesystem::path& build_folder) {
  struct stat st {};
  if (::geteuid() != 0 || (::stat(build_folder.c_str(), &st) == 0 && st.st_uid == 0)) return build_folder;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

class OwnHome {
 public:
  explicit OwnHome(const std::filesystem::path& build_folder) {
    std::error_code ec;
    std::string tmpl = (home_base(build_folder) / "test-home.XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return;  // made 0700
    dir_ = tmpl;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""}, {"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"},
        {"XDG_DATA_HOME", ".local/share"}, {"XDG_STATE_HOME", ".local/state"}};
    for (auto [variable, folder] : folders) {
      const std::filesystem::path path = *folder ? dir_ / folder : dir_;
      std::filesystem::create_directories(path, ec);
      if (ec || setenv(variable, path.c_str(), 1) != 0) return;
    }
    ok_ = true;
  }
  ~OwnHome() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  OwnHome(const OwnHome&) = delete;
  OwnHome& operator=(const OwnHome&) = delete;

  bool ok() const { return ok_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

// ---- the progress file -------------------------------------------------------------------
// Open to the process's very end (the signal handlers and the sanitizers' callback write to
// it then), and written only by the process that opened it: a child forked by a case
// inherits the descriptor, and its own death is not the case's.
int progress_fd = -1;
pid_t progress_pid = 0;

// Async-signal-safe.
void progress_write(const char* text, std::size_t size) {
  if (progress_fd < 0 || ::getpid() != progress_pid) return;
  while (size > 0) {
    const ssize_t n = ::write(progress_fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

void progress_line(std::string line) {
  line += '\n';
  progress_write(line.data(), line.size());
}

// "xml:<folder>/<name>.xml" gives "<folder>/<name>.progress"; any other output, none.
void open_progress_file() {
  const std::string output = GTEST_FLAG_GET(output);
  constexpr std::string_view kind = "xml:", extension = ".xml";
  if (output.size() <= kind.size() + extension.size() || !output.starts_with(kind) ||
      !output.ends_with(extension))
    return;
  const std::filesystem::path path =
      output.substr(kind.size(), output.size() - kind.size() - extension.size()) + ".progress";
  std::error_code ec;  // GoogleTest makes the report's folder only as it writes the report
  std::filesystem::create_directories(path.parent_path(), ec);
  progress_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  progress_pid = ::getpid();
  if (progress_fd < 0)
    std::fprintf(stderr, "cannot write the progress file %s: %s\n", path.c_str(), std::strerror(errno));
}

// ---- how the process ends ----------------------------------------------------------------
struct FatalSignal {
  int number;
  const char* line;
  struct sigaction previous;
};
FatalSignal fatal_signals[] = {{SIGSEGV, "signal SIGSEGV\n", {}}, {SIGBUS, "signal SIGBUS\n", {}},
                               {SIGFPE, "signal SIGFPE\n", {}},   {SIGILL, "signal SIGILL\n", {}},
                               {SIGABRT, "signal SIGABRT\n", {}}, {SIGTRAP, "signal SIGTRAP\n", {}}};

// Notes the signal, then hands it to the handler it found (a sanitizer's, or the default that
// ends the process): a fault comes again as the handler returns; a sent signal is sent again.
void on_fatal_signal(int number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  for (FatalSignal& signal : fatal_signals) {
    if (signal.number != number) continue;
    progress_write(signal.line, std::strlen(signal.line));
    ::sigaction(number, &signal.previous, nullptr);
    if (info == nullptr || info->si_code <= 0) ::raise(number);  // delivered once this returns
  }
  errno = saved_errno;
}

void on_sanitizer_death() {
  constexpr char line[] = "sanitizer\n";
  progress_write(line, sizeof line - 1);
}

void note_how_the_process_ends() {
  for (FatalSignal& signal : fatal_signals) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;  // the sanitizers' stack, where they made one
    sigemptyset(&action.sa_mask);
    ::sigaction(signal.number, &action, &signal.previous);
  }
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(on_sanitizer_death);
}

// ---- the cases and the watchdog ----------------------------------------------------------
// Made once and never destroyed: its thread watches the process to its end, static
// destructors and the sanitizers' leak check included.
class Watchdog {
 public:
  // Returns once the thread waits: a thread still starting holds the sanitizers' allocator
  // locks now and then, and a case that forks at once (the first case of a program) would
  // copy one held into its child, whose leak check at its exit then waits for it forever.
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), since_(std::chrono::steady_clock::now()) {
    if (limit_.count() <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    std::thread([this] { watch(); }).detach();
    changed_.wait(lock, [this] { return watching_; });
  }

  void case_started(const std::string& name) {
    progress_line("start " + name);
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = name;
    since_ = std::chrono::steady_clock::now();
    changed_.notify_one();
  }

  void case_ended(const std::string& name, const char* outcome) {
    progress_line("end " + name + " " + outcome);
    const std::lock_guard<std::mutex> lock(mutex_);
    running_.clear();
    last_ = name;
    since_ = std::chrono::steady_clock::now();
    changed_.notify_one();
  }

 private:
  [[noreturn]] void cut() {
    const long long seconds = limit_.count();
    progress_line("timeout " + (running_.empty() ? std::string("-") : running_) + " " + std::to_string(seconds));
    std::fflush(stdout);
    if (!running_.empty())
      std::fprintf(stderr, "\n[ TIMEOUT  ] %s still runs after %lld s: the watchdog ends the test program.\n",
                   running_.c_str(), seconds);
    else
      std::fprintf(stderr, "\n[ TIMEOUT  ] %s%s, the test program still runs after %lld s: the watchdog ends it.\n",
                   last_.empty() ? "before its first case" : "after ", last_.c_str(), seconds);
    std::fflush(stderr);
    std::abort();
  }

  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    watching_ = true;
    changed_.notify_all();
    for (;;) {
      const auto deadline = since_ + limit_;
      if (std::chrono::steady_clock::now() >= deadline) cut();
      changed_.wait_until(lock, deadline);
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string running_;  // the case running, empty between cases
  std::string last_;     // the case that ended last
  bool watching_ = false;
  std::chrono::steady_clock::time_point since_;
};

// Where the run's one watchdog is kept: a global, so that the leak check at the end sees it
// held.
Watchdog* the_watchdog = nullptr;

class CaseListener : public ::testing::EmptyTestEventListener {
 public:
  explicit CaseListener(Watchdog& watchdog) : watchdog_(watchdog) {}
  void OnTestStart(const ::testing::TestInfo& info) override { watchdog_.case_started(name(info)); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult& result = *info.result();
    watchdog_.case_ended(name(info), result.Skipped() ? "skipped" : result.Failed() ? "failed" : "passed");
  }

 private:
  static std::string name(const ::testing::TestInfo& info) {
    return std::string(info.test_suite_name()) + "." + info.name();
  }
  Watchdog& watchdog_;
};

// ---- cases start clean -------------------------------------------------------------------
// The cases of a suite share a process, so what a case changes in it and leaves, the cases
// after it inherit. Its fixture puts back what the case changes, however the case ends. A
// case that leaves its umask, its file-size limit, the signal that limit raises or its working
// folder changed fails, and the process gets them back, so that the next case starts clean.
class ProcessState {
 public:
  static ProcessState now() {
    ProcessState state;
    std::ifstream status("/proc/self/status");  // umask() would set it to read it
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("Umask:")) state.umask_ = std::strtoul(line.c_str() + 6, nullptr, 8);
    ::getrlimit(RLIMIT_FSIZE, &state.file_size_);
    ::sigaction(SIGXFSZ, nullptr, &state.file_size_signal_);
    std::error_code ec;
    state.folder_ = std::filesystem::current_path(ec);
    return state;
  }

  // What differs from `before`, each put back as it was.
  std::string put_back(const ProcessState& before) const {
    std::string changes;
    const auto note = [&changes](const std::string& change) {
      changes += (changes.empty() ? "" : "; ") + change;
    };
    if (umask_ != before.umask_) {
      note("the umask " + octal(umask_) + " (it was " + octal(before.umask_) + ")");
      ::umask(before.umask_);
    }
    if (file_size_.rlim_cur != before.file_size_.rlim_cur || file_size_.rlim_max != before.file_size_.rlim_max) {
      note("the file-size limit");
      ::setrlimit(RLIMIT_FSIZE, &before.file_size_);
    }
    if (file_size_signal_.sa_handler != before.file_size_signal_.sa_handler) {
      note("the handling of SIGXFSZ");
      ::sigaction(SIGXFSZ, &before.file_size_signal_, nullptr);
    }
    if (folder_ != before.folder_) {
      note("the working folder " + folder_.string() + " (it was " + before.folder_.string() + ")");
      std::error_code ec;
      std::filesystem::current_path(before.folder_, ec);
    }
    return changes;
  }

 private:
  static std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
  }

  mode_t umask_ = 0;
  struct rlimit file_size_ {};
  struct sigaction file_size_signal_ {};
  std::filesystem::path folder_;
};

class CleanState : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { before_ = ProcessState::now(); }
  // Before the listeners that print and record the case's outcome: a failure added here is
  // the case's.
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::string changes = ProcessState::now().put_back(before_);
    if (!changes.empty())
      ADD_FAILURE() << "The case left its process changed: " << changes
                    << ". Its fixture puts back what the case changes, however the case ends.";
  }

 private:
  ProcessState before_;
};

// VARNEL_CASE_TIMEOUT in whole seconds, at most a day; anything else gives the default.
std::chrono::seconds case_time_limit() {
  constexpr long kDefault = 300, kMost = 86400;
  const char* text = std::getenv("VARNEL_CASE_TIMEOUT");
  if (text == nullptr || *text == '\0') return std::chrono::seconds(kDefault);
  char* end = nullptr;
  errno = 0;
  const long seconds = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || seconds < 0 || seconds > kMost) {
    std::fprintf(stderr, "VARNEL_CASE_TIMEOUT=%s is no number of seconds from 0 to %ld: %ld s it is\n", text,
                 kMost, kDefault);
    return std::chrono::seconds(kDefault);
  }
  return std::chrono::seconds(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const OwnHome home(VARNEL_BUILD_FOLDER);
  if (!home.ok()) {
    std::fprintf(stderr, "cannot make a home folder for the tests in %s\n", VARNEL_BUILD_FOLDER);
    return 1;
  }
  // A death test's child runs its one statement; its end is not the parent's case's.
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
    open_progress_file();
    if (home.dir().native().find('\n') == std::string::npos) progress_line("home " + home.dir().string());
    note_how_the_process_ends();
    the_watchdog = new Watchdog(case_time_limit());
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new CaseListener(*the_watchdog));
    listeners.Append(new CleanState);  // ends a case before the listeners appended earlier
  }
  return RUN_ALL_TESTS();
}
