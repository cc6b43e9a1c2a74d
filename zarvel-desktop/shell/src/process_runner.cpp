#include "zarvel/shell/process_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "zarvel/core/os_error.hpp"

extern char** environ;

namespace zarvel::shell {
namespace {

using Clock = std::chrono::steady_clock;

std::string os_text(int code) { return os_error_text(std::error_code(code, std::system_category())); }

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read_end;
  Fd write_end;
  // False with errno set when the system has no pipe to give.
  bool open() {
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) return false;
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
    return true;
  }
};

// The process groups started here and not yet reaped. Leaked on purpose: quitting uses it
// after static destructors may have run.
struct Registry {
  std::mutex mutex;
  std::set<pid_t> groups;
  bool quitting = false;
};

Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}

void kill_group(pid_t group) {
  // Before the child has made its group, only the child itself can be reached.
  if (::kill(-group, SIGKILL) != 0) ::kill(group, SIGKILL);
}

std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (extra.count(entry.substr(0, eq)) == 0) entries.push_back(entry);
  }
  for (const auto& [key, value] : extra) entries.push_back(key + "=" + value);
  return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

struct ChildSetup {
  const char* program;
  char* const* argv;
  char* const* envp;
  const char* working_dir;  // may be null
  std::optional<std::uint64_t> memory_bytes;
  int stdout_fd;
  int stderr_fd;
  int error_fd;  // receives errno when the program cannot be started
};

[[noreturn]] void child_failed(int error_fd, int code) {
  (void)!::write(error_fd, &code, sizeof code);
  ::_exit(127);
}

// Runs in the forked child of a threaded process: async-signal-safe calls only.
[[noreturn]] void start_child(const ChildSetup& setup) {
  const auto fail = [&setup](int code) { child_failed(setup.error_fd, code); };
  ::setpgid(0, 0);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, nullptr);
  ::sigaction(SIGXFSZ, &default_action, nullptr);  // the program ignores it; a child is not ours to change
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd < 0 || ::dup2(null_fd, STDIN_FILENO) < 0) fail(errno);
  if (::dup2(setup.stdout_fd, STDOUT_FILENO) < 0 || ::dup2(setup.stderr_fd, STDERR_FILENO) < 0) fail(errno);
  if (setup.working_dir != nullptr && ::chdir(setup.working_dir) != 0) fail(errno);
  if (setup.memory_bytes) {
    const rlimit limit{*setup.memory_bytes, *setup.memory_bytes};
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) fail(errno);
  }
  ::execve(setup.program, setup.argv, setup.envp);
  child_failed(setup.error_fd, errno);
}

// Output as lines, each closed by one "\n" (a last line without one gets it too).
void end_last_line(std::string& bytes) {
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
}

// Whether the child has ended, without reaping it: its pid and group stay ours until waitpid.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

class OutputCollector {
 public:
  OutputCollector(int out_fd, int err_fd, ProcessResult& result) : fds_{out_fd, err_fd}, result_(result) {}

  bool open() const { return fds_[0] >= 0 || fds_[1] >= 0; }
  // Adds the open streams to `polled`, each with its index.
  void add_to(std::vector<pollfd>& polled, std::vector<std::size_t>& which) const {
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      if (fds_[i] < 0) continue;
      polled.push_back({fds_[i], POLLIN, 0});
      which.push_back(i);
    }
  }
  // Reads what stream `i` has; a stream at its end or failing is closed.
  void read_from(std::size_t i) {
    char buffer[65536];
    const ssize_t n = ::read(fds_[i], buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      ::close(fds_[i]);
      fds_[i] = -1;
      return;
    }
    (i == 0 ? result_.stdout_bytes : result_.stderr_bytes).append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t total() const { return result_.stdout_bytes.size() + result_.stderr_bytes.size(); }
  void close_all() {
    for (int& fd : fds_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

 private:
  std::array<int, 2> fds_;
  ProcessResult& result_;
};

// Reads both streams until they close, the leader ends or a limit is hit. Answers how it
// stopped; a stop other than Ended has killed the group already.
ProcessStop collect(pid_t pid, const ProcessLimits& limits, OutputCollector& output) {
  const auto deadline = limits.timeout ? Clock::now() + *limits.timeout : Clock::time_point::max();
  Fd exit_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  bool leader_ended = false;
  while (output.open() || !leader_ended) {
    std::vector<pollfd> polled;
    std::vector<std::size_t> which;
    output.add_to(polled, which);
    if (!leader_ended && exit_fd.get() >= 0) polled.push_back({exit_fd.get(), POLLIN, 0});
    int wait_ms = -1;
    if (deadline != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait_ms = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }
    // Without a process descriptor the leader's end is noticed by looking now and then.
    if (exit_fd.get() < 0 && !leader_ended) wait_ms = wait_ms < 0 ? 100 : std::min(wait_ms, 100);
    const int ready = ::poll(polled.data(), polled.size(), wait_ms);
    if (ready < 0 && errno != EINTR) break;
    if (Clock::now() >= deadline) {
      kill_group(pid);
      return ProcessStop::TimedOut;
    }
    for (std::size_t i = 0; i < which.size(); ++i) {
      if (polled[i].revents != 0) output.read_from(which[i]);
    }
    if (limits.output_bytes && output.total() > *limits.output_bytes) {
      kill_group(pid);
      return ProcessStop::OutputLimit;
    }
    if (!leader_ended && has_ended(pid)) {
      leader_ended = true;
      // Helpers it left behind would hold the streams open; the compile is over for them too.
      ::kill(-pid, SIGKILL);
    }
  }
  return ProcessStop::Ended;
}

}  // namespace

Result<ProcessResult, std::string> run_process(const ProcessSpec& spec) {
  Pipe out;
  Pipe err;
  Pipe start;
  if (!out.open() || !err.open() || !start.open()) return Err(os_text(errno));

  const std::string program = spec.program.string();
  std::vector<std::string> arg_texts{program};
  arg_texts.insert(arg_texts.end(), spec.args.begin(), spec.args.end());
  std::vector<std::string> env_texts = child_environment(spec.env);
  auto argv = pointers(arg_texts);
  auto envp = pointers(env_texts);
  const std::string working_dir = spec.working_dir ? spec.working_dir->string() : std::string();
  const ChildSetup setup{program.c_str(),
                         argv.data(),
                         envp.data(),
                         spec.working_dir ? working_dir.c_str() : nullptr,
                         spec.limits.memory_bytes,
                         out.write_end.get(),
                         err.write_end.get(),
                         start.write_end.get()};

  auto& groups = registry();
  pid_t pid = -1;
  {
    // Registered before anyone else can look, so quitting never misses a group.
    std::lock_guard<std::mutex> lock(groups.mutex);
    if (groups.quitting) return Err(std::string("the program is quitting"));
    pid = ::fork();
    if (pid == 0) start_child(setup);
    if (pid < 0) return Err(os_text(errno));
    ::setpgid(pid, pid);
    groups.groups.insert(pid);
  }
  out.write_end.reset();
  err.write_end.reset();
  start.write_end.reset();

  auto forget_and_reap = [&groups, pid] {
    {
      std::lock_guard<std::mutex> lock(groups.mutex);
      groups.groups.erase(pid);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  };

  int start_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(start.read_end.get(), &start_error, sizeof start_error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof start_error)) {
    forget_and_reap();
    return Err(os_text(start_error));
  }

  ProcessResult result;
  OutputCollector output(out.read_end.release(), err.read_end.release(), result);
  result.stop = collect(pid, spec.limits, output);
  output.close_all();
  const int status = forget_and_reap();
  {
    std::lock_guard<std::mutex> lock(groups.mutex);
    if (groups.quitting && result.stop == ProcessStop::Ended && WIFSIGNALED(status)) result.stop = ProcessStop::Quitting;
  }
  end_last_line(result.stdout_bytes);
  end_last_line(result.stderr_bytes);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

void stop_all_processes() {
  auto& groups = registry();
  std::lock_guard<std::mutex> lock(groups.mutex);
  groups.quitting = true;
  for (pid_t group : groups.groups) kill_group(group);
}

Result<std::filesystem::path, std::string> executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Err("cannot locate the executable: " + ec.message());
  return exe.parent_path();
}

}  // namespace zarvel::shell
