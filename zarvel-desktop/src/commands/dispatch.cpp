#include "zarvel/commands/dispatch.hpp"

#include <array>
#include <exception>
#include <utility>

#include "zarvel/commands/commands.hpp"

namespace zarvel::app {
namespace {

using nlohmann::json;

struct Reply {
  bool ok;
  std::string json_text;
};

std::string to_json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply fail(const std::string& text) { return {false, error_json(text)}; }

Reply render(const TextResult& r) { return r ? Reply{true, to_json_text(json(r.value()))} : fail(r.error()); }
Reply render(const JsonResult& r) { return r ? Reply{true, r.value().text} : fail(r.error()); }
Reply render(const UnitResult& r) { return r ? Reply{true, "null"} : fail(r.error()); }
Reply render(const FlagResult& r) { return r ? Reply{true, r.value() ? "true" : "false"} : fail(r.error()); }

// Each runner decodes its arguments in parameter order (the first failure answers), then runs the body.
using Runner = Reply (*)(AppHandle&, const ArgReader&);

Reply run_open_ufo_folder(AppHandle& app, const ArgReader&) { return render(open_ufo_folder(app)); }
Reply run_save_ufo(AppHandle& app, const ArgReader&) { return render(save_ufo(app)); }
Reply run_save_ufo_as(AppHandle& app, const ArgReader& args) {
  auto family = args.optional_string("familyname");
  if (!family) return fail(family.error());
  auto style = args.optional_string("stylename");
  if (!style) return fail(style.error());
  return render(save_ufo_as(app, std::move(family).value(), std::move(style).value()));
}
Reply run_save_and_reload(AppHandle& app, const ArgReader&) { return render(save_and_reload(app)); }
Reply run_compileandpreview(AppHandle& app, const ArgReader& args) {
  auto tree = args.required_value("featureTree");
  if (!tree) return fail(tree.error());
  return render(compileandpreview(app, tree.value()));
}
Reply run_export_ttf(AppHandle& app, const ArgReader&) { return render(export_ttf(app)); }
Reply run_export_otf(AppHandle& app, const ArgReader& args) {
  auto path = args.required_string("outputPath");
  if (!path) return fail(path.error());
  auto tree = args.required_value("featureTree");
  if (!tree) return fail(tree.error());
  return render(export_otf(app, path.value(), tree.value()));
}
Reply run_set_fea_modified(AppHandle& app, const ArgReader& args) {
  auto modified = args.required_bool("modified");
  if (!modified) return fail(modified.error());
  return render(set_fea_modified(app, modified.value()));
}
Reply run_check_unsaved_changes(AppHandle& app, const ArgReader&) { return render(check_unsaved_changes(app)); }
Reply run_exit_app(AppHandle& app, const ArgReader&) { return render(exit_app(app)); }
Reply run_update_fea_content(AppHandle& app, const ArgReader& args) {
  auto content = args.required_string("content");
  if (!content) return fail(content.error());
  return render(update_fea_content(app, std::move(content).value()));
}
Reply run_highlight_fea(AppHandle&, const ArgReader& args) {
  auto content = args.required_string("content");
  if (!content) return fail(content.error());
  return render(highlight_fea(content.value()));
}

struct Route {
  std::string_view name;
  Runner run;
};

// Compared in this order; the first exact match wins.
constexpr std::array<Route, 12> kRoutes{{
    {"open_ufo_folder", run_open_ufo_folder},
    {"save_ufo", run_save_ufo},
    {"save_ufo_as", run_save_ufo_as},
    {"save_and_reload", run_save_and_reload},
    {"compileandpreview", run_compileandpreview},
    {"export_ttf", run_export_ttf},
    {"export_otf", run_export_otf},
    {"set_fea_modified", run_set_fea_modified},
    {"check_unsaved_changes", run_check_unsaved_changes},
    {"exit_app", run_exit_app},
    {"update_fea_content", run_update_fea_content},
    {"highlight_fea", run_highlight_fea},
}};

void run_task(AppHandle& app, Runner runner, CommandCall& call) {
  Reply reply;
  try {
    ArgReader args(call.name, call.payload);
    reply = runner(app, args);
  } catch (const std::exception& e) {
    // A body that throws must still answer, or the page's request would hang forever.
    reply = fail("command " + call.name + " failed: " + e.what());
  } catch (...) {
    reply = fail("command " + call.name + " failed");
  }
  if (call.respond) call.respond(reply.ok, std::move(reply.json_text));
}

}  // namespace

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string error_json(const std::string& text) { return to_json_text(json(text)); }

void OrderedLane::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
    if (draining_) return;
    draining_ = true;
  }
  executor_.spawn([self = shared_from_this()] { self->drain(); });
}

void OrderedLane::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        draining_ = false;
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

CommandDispatcher::CommandDispatcher(AppHandle& app, TaskExecutor& executor, TaskExecutor& compile_lane)
    : app_(app), executor_(executor), compile_lane_(compile_lane), content_lane_(std::make_shared<OrderedLane>(executor)) {}

bool CommandDispatcher::dispatch_command(CommandCall call) {
  for (const auto& route : kRoutes) {
    if (call.name != route.name) continue;
    auto task = [&app = app_, runner = route.run, call = std::make_shared<CommandCall>(std::move(call))] {
      run_task(app, runner, *call);
    };
    // The page sends its text on every edit without waiting; applying the pushes out of order
    // could leave an older text in the state, which a later save would write over the user's edits.
    if (route.name == "update_fea_content") {
      content_lane_->post(std::move(task));
    } else if (route.name == "compileandpreview" || route.name == "export_ttf") {
      compile_lane_.spawn(std::move(task));
    } else {
      executor_.spawn(std::move(task));
    }
    return true;
  }
  return false;
}

}  // namespace zarvel::app
