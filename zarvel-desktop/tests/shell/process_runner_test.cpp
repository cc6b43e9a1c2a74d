#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "zarvel/shell/process_runner.hpp"

namespace zarvel::shell {
namespace {

TEST(ProcessRunner, PassesArgumentsEnvironmentAndFolderWithoutAShell) {
  const auto dir = std::filesystem::temp_directory_path();
  // The runner itself starts printf directly: ";" and "$X" reach it literally.
  auto printed = run_process({"/usr/bin/printf", {"%s|%s\n", "a b; echo x", "$HOME"}, {}, std::nullopt, {}});
  ASSERT_TRUE(printed.ok()) << printed.error();
  EXPECT_EQ(printed->stdout_bytes, "a b; echo x|$HOME\n");
  EXPECT_EQ(printed->exit_code, 0);

  auto env = run_process({"/bin/sh", {"-c", "printf '%s %s' \"$ZARVEL_TEST_VALUE\" \"$(pwd)\"; exit 3"},
                          {{"ZARVEL_TEST_VALUE", "warn"}}, dir, {}});
  ASSERT_TRUE(env.ok());
  EXPECT_EQ(env->stdout_bytes, "warn " + std::filesystem::canonical(dir).string() + "\n");  // last line gets its "\n"
  EXPECT_EQ(env->exit_code, 3);
}

TEST(ProcessRunner, FullPipesOnBothStreamsDoNotDeadlock) {
  // Far more than a pipe buffer on each stream, written alternately.
  auto result = run_process({"/bin/sh",
                             {"-c", "i=0; while [ $i -lt 3000 ]; do echo out-$i-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; "
                                    "echo err-$i-yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy >&2; i=$((i+1)); done"},
                             {},
                             std::nullopt,
                             {}});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_GT(result->stdout_bytes.size(), 140000u);
  EXPECT_GT(result->stderr_bytes.size(), 140000u);
  EXPECT_TRUE(result->stderr_bytes.ends_with("err-2999-yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n"));
}

TEST(ProcessRunner, SignalsAndStartFailures) {
  auto killed = run_process({"/bin/sh", {"-c", "kill -9 $$"}, {}, std::nullopt, {}});
  ASSERT_TRUE(killed.ok());
  EXPECT_FALSE(killed->exit_code.has_value());
  EXPECT_EQ(killed->signal, SIGKILL);
  EXPECT_EQ(killed->stop, ProcessStop::Ended);

  auto missing = run_process({"/nonexistent/fontc", {}, {}, std::nullopt, {}});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
}

// Our own standard input is a pipe that never ends: a child reading it would wait forever.
TEST(ProcessRunner, StandardInputIsEmpty) {
  std::array<int, 2> never_ends{};
  ASSERT_EQ(::pipe(never_ends.data()), 0);
  const int saved_stdin = ::dup(STDIN_FILENO);
  ::dup2(never_ends[0], STDIN_FILENO);
  auto result = run_process({"/bin/sh", {"-c", "cat; echo done"}, {}, std::nullopt, {}});
  ::dup2(saved_stdin, STDIN_FILENO);
  for (int fd : {saved_stdin, never_ends[0], never_ends[1]}) ::close(fd);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->stdout_bytes, "done\n");
}

// Whether a process is gone (or only waits to be reaped), looked at until it is or a generous
// deadline passes.
bool becomes_gone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto state = line.find(") ");
    if (state != std::string::npos && line[state + 2] == 'Z') return true;
    std::this_thread::yield();
  }
  return false;
}

// Each program starts a helper in the background and prints its pid first; whatever ends the
// run, the helper must not outlive it.
TEST(ProcessRunner, LimitsStopTheProgramAndEverythingItStarted) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    const char* script;
    ProcessLimits limits;
    ProcessStop stop;
    std::optional<int> exit_code;
  };
  const Case cases[] = {
      {"TimedOut", "sleep 600 & echo $!; wait", {200ms, std::nullopt, std::nullopt}, ProcessStop::TimedOut, std::nullopt},
      {"OutputLimit", "sleep 600 & echo $!; while :; do echo xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; done",
       {std::nullopt, std::nullopt, 100000}, ProcessStop::OutputLimit, std::nullopt},
      // The program ends by itself while its helper still holds the output open: the run
      // answers at once rather than at the timeout.
      {"LeaderEndsFirst", "sleep 600 & echo $!", {600s, std::nullopt, std::nullopt}, ProcessStop::Ended, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_process({"/bin/sh", {"-c", c.script}, {}, std::nullopt, c.limits});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->stop, c.stop);
    EXPECT_EQ(result->exit_code, c.exit_code);
    if (c.limits.output_bytes) {
      EXPECT_LE(result->stdout_bytes.size(), *c.limits.output_bytes + 65536 + 1);
    }
    const pid_t helper = std::stoi(result->stdout_bytes.substr(0, result->stdout_bytes.find('\n')));
    EXPECT_TRUE(becomes_gone(helper)) << "helper " << helper << " still runs";
  }
}

TEST(ProcessRunner, MemoryLimitMakesLargeAllocationsFail) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "needs python3";
  const ProcessLimits limits{std::nullopt, std::uint64_t{256} << 20, std::nullopt};
  auto result = run_process({"/usr/bin/python3", {"-c", "bytearray(2 << 30)"}, {}, std::nullopt, limits});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->exit_code, 1);
  EXPECT_NE(result->stderr_bytes.find("MemoryError"), std::string::npos) << result->stderr_bytes;
}

TEST(ProcessRunner, ExecutableFolderIsOurs) {
  auto dir = executable_dir();
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(std::filesystem::exists(dir.value() / "zarvel_shell_tests"));
}

}  // namespace
}  // namespace zarvel::shell
