#include "zarvel/app/run.hpp"

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "zarvel/app/application.hpp"
#include "zarvel/app/menus.hpp"
#include "zarvel/app/texts.hpp"
#include "zarvel/app/window_events.hpp"
#include "zarvel/commands/dispatch.hpp"
#include "zarvel/compile/temp_dir.hpp"
#include "zarvel/config/app_context.hpp"
#include "zarvel/shell/process_runner.hpp"
#include "zarvel/shell/shell.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::app {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;
constexpr int kFatalExit = 101;

constexpr std::size_t kCompileWorkers = 2;

// A save answers before the folder it replaced is gone; ending first would leave that hidden copy
// of the old font beside the user's. The window is gone by now, so nobody sees the wait (for a
// font of 20,000 glyphs well under a second: the new folder links most files of the old one). A
// removal still running after this long (a hung network disk) is left: the next save of that font
// sweeps what remains.
constexpr auto kRemovalWait = std::chrono::seconds(30);

void finish_folder_removals() {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  try {
    std::thread([done] {
      ufo::wait_for_pending_removals();
      done->set_value();
    }).detach();
  } catch (const std::system_error&) {
    ufo::wait_for_pending_removals();  // no thread to spare: wait without a bound
    return;
  }
  if (finished.wait_for(kRemovalWait) == std::future_status::timeout) {
    std::fprintf(stderr, "%s\n", texts::kRemovalUnfinished);
  }
}

[[noreturn]] void leave(int code) {
  // A compile still running must not outlive us, nor its copy of the font stay on disk. The
  // folders go first: a compile waiting behind a stopped one must not create another.
  compile::remove_live_compile_folders();
  shell::stop_all_processes();
  finish_folder_removals();
  std::fflush(nullptr);
  // Worker tasks may still be running; skip static destructors they could be using.
  std::_Exit(code);
}

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  leave(kFatalExit);
}

struct ContextJob {
  const std::function<config::AppContext()>* build;
  std::optional<config::AppContext> context;
  std::string failure;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = (*job->build)();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

config::AppContext build_context_on_own_thread(const std::function<config::AppContext()>& build) {
  ContextJob job{&build, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fatal(texts::kNoContextThread + std::string(std::strerror(rc)));
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "%s%s\n", texts::kContextFailed, job.failure.c_str());
    leave(kFatalExit);
  }
  return std::move(*job.context);
}

bool e2e_requested() {
  const char* e2e = std::getenv("ZARVEL_E2E");
  return e2e != nullptr && std::strcmp(e2e, "1") == 0;
}

// The web engine opens a debugging server on the address either of these names, through which
// anyone who reaches it can read the page and drive the program. Only the tests keep them.
void drop_inspector_servers() {
  if (e2e_requested()) return;
  unsetenv("WEBKIT_INSPECTOR_SERVER");
  unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}

// A normal start never allows automation: it needs both the address that WebKitWebDriver gives the
// browser it launches and an explicit opt-in.
bool automation_requested() {
  const char* inspector = std::getenv("WEBKIT_INSPECTOR_SERVER");
  return e2e_requested() && inspector != nullptr && inspector[0] != '\0';
}

}  // namespace

void run() { run_with_context(config::build_app_context); }

void run_with_context(const std::function<config::AppContext()>& build_context) {
  // A write past the file size limit (ulimit -f) then fails, and the save reports it and leaves
  // the font as it was, instead of the signal ending the program and the user's unsaved work.
  std::signal(SIGXFSZ, SIG_IGN);
  // Set for the whole process before anything is created, so the web engine and every child inherit them.
  setenv("GDK_BACKEND", "x11", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  drop_inspector_servers();

  StateLock state;
  const config::AppContext context = build_context_on_own_thread(build_context);

  shell::ShellSettings settings;
  const auto& window = context.config.windows.front();
  settings.window.label = window.label;
  settings.window.title = window.title;
  settings.window.width = static_cast<int>(window.width);
  settings.window.height = static_cast<int>(window.height);
  settings.window.url = config::window_start_url(context);
  settings.window.icon_rgba = context.default_window_icon;
  settings.assets = context.assets;
  settings.grants = context.grants;
  if (!context.bridge_scripts.empty()) settings.bridge_script = context.bridge_scripts.front();
  settings.local_origins = config::local_origins(context);
  settings.product_name = context.config.product_name;
  settings.version = context.config.version;
  settings.automation = automation_requested();

  shell::Shell shell(std::move(settings));
  // The grants refer to the facilities by these names.
  for (const char* plugin : {"shell", "dialog", "fs", "opener"}) {
    if (auto registered = shell.register_plugin(plugin); !registered) fatal(texts::kPluginFailed + registered.error());
  }
  shell::TaskPool compile_pool(kCompileWorkers);
  Application app(shell, state, compile_pool);
  CommandDispatcher dispatcher(app, app.tasks(), app.compiles());
  // Folders of compiles that a killed or crashed run left behind.
  app.tasks().spawn([] { compile::sweep_stale_compile_folders(); });

  shell.on_window_event([&app](shell::WindowEvent& event) { handle_window_event(app, event); });
  shell.on_command([&dispatcher](shell::Invocation invocation) { return dispatcher.dispatch_command(std::move(invocation)); });
  const int code = shell.run([&app](shell::Shell&) { return setup_menus(app); });
  leave(code);
}

}  // namespace zarvel::app
