/*
 * Runs one command with posix_spawn and collects its output. Standard input comes from /dev/null,
 * and standard output and error go to two close-on-exec pipes. The child's environment is the
 * current environment with the command's entries replacing or adding keys, and it may start in a
 * working directory. The parent then closes its write ends, polls both read ends until each
 * reaches end of file, and reaps the child. It fills in the exit code or the terminating signal
 * and finishes both streams with a line feed. Pipe owns its two descriptors and closes whichever
 * are still open.
 */
#include "spawn_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace zarvel::testing {
namespace {

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// The runner hands streams over line by line; every line, the last one too, ends in "\n".
void end_last_line(std::string& bytes) {
  // Examples: "a" becomes "a\n", "a\n" is left alone, and an empty stream stays empty rather than
  // becoming a lone line feed.
  if (!bytes.empty() && bytes.back() != '\n') bytes.push_back('\n');
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    std::array<int, 2> fds{};
    // O_CLOEXEC keeps these descriptors out of the child. Only the copies that dup2 places on 1
    // and 2 survive the exec, because dup2 does not carry the flag over.
    if (::pipe2(fds.data(), O_CLOEXEC) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return read_end >= 0; }
  void close_write() {
    ::close(write_end);
    write_end = -1;
  }
};

}  // namespace

zarvel::Result<zarvel::app::ProcessOutput, std::string> spawn_and_collect(
    const zarvel::app::ProcessCommand& command) {
  using Out = zarvel::Result<zarvel::app::ProcessOutput, std::string>;
  Pipe out;
  Pipe err;
  // If pipe2 failed, that Pipe still holds -1 in both ends, so ok() reports it and errno still
  // holds the cause.
  if (!out.ok() || !err.ok()) return zarvel::Err(os_text(errno));

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    // An entry without "=" gives npos here, so the whole entry is taken as its key.
    std::string key = entry.substr(0, entry.find('='));
    // Inherited entries whose key the command also sets are dropped here, and the command's value
    // is appended below, so each key appears once.
    if (command.env.count(key) == 0) env_text.push_back(std::move(entry));
  }
  for (const auto& [key, value] : command.env) env_text.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string program = command.program.string();
  // argv[0] is the program path itself, followed by the command's arguments.
  std::vector<std::string> arg_text{program};
  arg_text.insert(arg_text.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (auto& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write_end, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write_end, 2);
  std::string dir = command.working_dir ? command.working_dir->string() : std::string();
  if (command.working_dir) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Out(zarvel::Err(os_text(rc)));
  // The parent's write ends must be closed, or read would never return 0 and the loop below would
  // wait forever after the child exits.
  out.close_write();
  err.close_write();

  zarvel::app::ProcessOutput result;
  std::array<pollfd, 2> fds{pollfd{out.read_end, POLLIN, 0}, pollfd{err.read_end, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&result.stdout_bytes, &result.stderr_bytes};
  int open_streams = 2;
  std::array<char, 65536> buffer{};
  while (open_streams > 0) {
    // A timeout of -1 waits without limit. A signal interruption retries, and any other poll
    // failure stops collecting with whatever was read so far.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A stream marked closed by setting its fd to -1 is also ignored by poll itself, so it
      // reports no further events.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only one of exit_code and signal is set: the first for a normal exit, the second when a signal
  // ended the child.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  end_last_line(result.stdout_bytes);
  end_last_line(result.stderr_bytes);
  return result;
}

}  // namespace zarvel::testing
