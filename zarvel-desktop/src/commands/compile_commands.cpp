// compileandpreview, export_ttf and export_otf: the commands that deal with the compiled font.
#include <memory>
#include <string>
#include <utility>

#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/editor_text.hpp"
#include "zarvel/compile/compile_font.hpp"
#include "zarvel/commands/failure_dialog.hpp"
#include "zarvel/compile/font_features.hpp"
#include "zarvel/compile/preview_result.hpp"
#include "zarvel/commands/protocol.hpp"
#include "zarvel/commands/texts.hpp"
#include "zarvel/core/os_error.hpp"
#include "zarvel/io/whole_file.hpp"
#include "zarvel/shell/timing_marks.hpp"

namespace zarvel::app {
namespace {

struct Project {
  std::string ufo_path;
  std::string fea_content;
};

// Copies what the compile needs, with the editor's text as it is now, and lets go of the lock
// before anything waits.
Result<Project, std::string> read_project(AppHandle& app) {
  {
    auto guard = app.state().lock();
    if (!guard) return Err(std::string(texts::kLockFail));
    if (!(*guard)->ufo_path) return Err(std::string(texts::kNoUfo));
  }
  auto synced = sync_editor_text(app);
  if (!synced) return Err(std::move(synced).error());
  auto guard = app.state().lock();
  if (!guard) return Err(std::string(texts::kLockFail));
  const BackendState& state = **guard;
  if (!state.ufo_path) return Err(std::string(texts::kNoUfo));
  return Project{*state.ufo_path, synced->has_value() ? std::move(**synced) : state.fea_content.value_or(std::string())};
}

}  // namespace

JsonResult compileandpreview(AppHandle& app, const nlohmann::json& /*feature_tree*/) {
  auto project = read_project(app);
  if (!project) return Err(std::move(project.error()));
  auto font = compile::compile_font_keeping_folder(app, std::move(project->ufo_path), std::move(project->fea_content));
  // The page shows a failed compile in its preview's status line; no dialog on top of it.
  if (!font) return Err(std::move(font.error()));
  std::string result = compile::preview_result_json(compile::collect_feature_entries(font->bytes));
  // The font's bytes travel raw beside the result, once for the event and once for the answer.
  // The page hears about the result before it gets the answer.
  // One buffer, as read, serves both.
  const shell::SharedBytes bytes = std::make_shared<const compile::FontBytes>(std::move(font->bytes));
  if (app.has_main_window()) app.emit_to_main_with_bytes(events::kCompilePreviewCompleted, result, {bytes});
  // Removing the copy of a large font takes longer than delivering the font: the font goes first.
  // Quitting meanwhile still removes the folder (remove_live_compile_folders).
  app.background().spawn([folder = std::make_shared<compile::TempDir>(std::move(font->folder))]() mutable {
    folder.reset();
    shell::timing_mark("compile-folder-removed");
  });
  return JsonText{std::move(result), {bytes}};
}

TextResult export_ttf(AppHandle& app) {
  auto project = read_project(app);
  if (!project) return Err(std::move(project.error()));
  auto target = app.pick_save_file(SaveDialogOptions{texts::kExportTtfTitle, shell::FileFilterSpec{texts::kTtfFilterName, {"ttf"}}});
  if (!target) return Err(std::string(texts::kNoExportPath));
  std::string target_text = target->string();
  auto font = compile::compile_font_with_sidecar(app, std::move(project->ufo_path), std::move(project->fea_content));
  if (!font) return Err(std::move(font.error()));
  std::string_view bytes(reinterpret_cast<const char*>(font->data()), font->size());
  if (auto error = io::write_file(*target, bytes)) return Err(os_error_text(error));
  return texts::exported(target_text);
}

JsonResult export_otf(AppHandle& app, const std::string& /*output_path*/, const nlohmann::json& /*feature_tree*/) {
  app.show_message(shell::DialogKind::Info, texts::kOtfNotAvailableTitle, texts::kOtfExportMessage);
  return Err(std::string(texts::kOtfExportNotImplemented));
}

}  // namespace zarvel::app
