#include "zarvel/shell/process_runner.hpp"

#include <gio/gio.h>

#include <memory>
#include <system_error>

namespace zarvel::shell {
namespace {

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

std::string take_error(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

// Output as lines, each closed by one "\n" (a last line without one gets it too).
std::string as_lines(GBytes* bytes) {
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data != nullptr ? data : "", size);
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace

Result<ProcessResult, std::string> run_process(const ProcessSpec& spec) {
  GPtr<GSubprocessLauncher> launcher(
      g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE |
                                                              G_SUBPROCESS_FLAGS_STDIN_INHERIT)));
  for (const auto& [key, value] : spec.env) g_subprocess_launcher_setenv(launcher.get(), key.c_str(), value.c_str(), TRUE);
  if (spec.working_dir) g_subprocess_launcher_set_cwd(launcher.get(), spec.working_dir->c_str());

  std::vector<const gchar*> argv;
  const std::string program = spec.program.string();
  argv.push_back(program.c_str());
  for (const auto& arg : spec.args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  GError* error = nullptr;
  GPtr<GSubprocess> process(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &error));
  if (!process) return Err(take_error(error));

  GBytes* out = nullptr;
  GBytes* err = nullptr;
  if (!g_subprocess_communicate(process.get(), nullptr, nullptr, &out, &err, &error)) {
    g_subprocess_force_exit(process.get());
    g_subprocess_wait(process.get(), nullptr, nullptr);
    return Err(take_error(error));
  }
  ProcessResult result;
  result.stdout_bytes = as_lines(out);
  result.stderr_bytes = as_lines(err);
  if (out != nullptr) g_bytes_unref(out);
  if (err != nullptr) g_bytes_unref(err);
  if (g_subprocess_get_if_exited(process.get())) result.exit_code = g_subprocess_get_exit_status(process.get());
  return result;
}

Result<std::filesystem::path, std::string> executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Err("cannot locate the executable: " + ec.message());
  return exe.parent_path();
}

}  // namespace zarvel::shell
