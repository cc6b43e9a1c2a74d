#include <gtest/gtest.h>

#include <filesystem>

#include "zarvel/shell/process_runner.hpp"

namespace zarvel::shell {
namespace {

TEST(ProcessRunner, PassesArgumentsEnvironmentAndFolderWithoutAShell) {
  const auto dir = std::filesystem::temp_directory_path();
  // The runner itself starts printf directly: ";" and "$X" reach it literally.
  auto printed = run_process({"/usr/bin/printf", {"%s|%s\n", "a b; echo x", "$HOME"}, {}, std::nullopt});
  ASSERT_TRUE(printed.ok()) << printed.error();
  EXPECT_EQ(printed->stdout_bytes, "a b; echo x|$HOME\n");
  EXPECT_EQ(printed->exit_code, 0);

  auto env = run_process({"/bin/sh", {"-c", "printf '%s %s' \"$ZARVEL_TEST_VALUE\" \"$(pwd)\"; exit 3"},
                          {{"ZARVEL_TEST_VALUE", "warn"}}, dir});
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
                             std::nullopt});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_GT(result->stdout_bytes.size(), 140000u);
  EXPECT_GT(result->stderr_bytes.size(), 140000u);
  EXPECT_TRUE(result->stderr_bytes.ends_with("err-2999-yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n"));
}

TEST(ProcessRunner, SignalsAndStartFailures) {
  auto killed = run_process({"/bin/sh", {"-c", "kill -9 $$"}, {}, std::nullopt});
  ASSERT_TRUE(killed.ok());
  EXPECT_FALSE(killed->exit_code.has_value());

  auto missing = run_process({"/nonexistent/fontc", {}, {}, std::nullopt});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
}

TEST(ProcessRunner, ExecutableFolderIsOurs) {
  auto dir = executable_dir();
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(std::filesystem::exists(dir.value() / "zarvel_shell_tests"));
}

}  // namespace
}  // namespace zarvel::shell
