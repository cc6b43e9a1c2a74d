// Opening and saving the font project: open_ufo_folder, save_ufo, save_ufo_as, save_and_reload.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/editor_text.hpp"
#include "zarvel/commands/fea_text.hpp"
#include "zarvel/commands/failure_dialog.hpp"
#include "zarvel/commands/protocol.hpp"
#include "zarvel/commands/text_load.hpp"
#include "zarvel/commands/texts.hpp"
#include "zarvel/project/font_info_json.hpp"
#include "zarvel/project/project_loader.hpp"
#include "zarvel/commands/unsaved_changes.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::app {
namespace {

namespace fs = std::filesystem;

void trace(const std::string& line) { std::cout << line << std::endl; }

struct ProjectCopy {
  std::string path;
  std::optional<std::string> fea_content;
  std::uint64_t loads = 0;  // the state's count when the path was copied
};

// Puts the editor's text into the copy, or the state's when the page has no editor. Fails when
// the page cannot hand it over, or when another font was opened meanwhile: its text would go into
// this folder, or this text into its.
Result<std::monostate, std::string> add_editor_text(AppHandle& app, ProjectCopy& project) {
  auto synced = sync_editor_text(app);
  if (!synced) return Err(std::move(synced).error());
  auto state = app.state().lock();
  if (!state) return Err(std::string(texts::kStateLockFailed));
  if ((*state)->loads != project.loads || (*state)->opens_running > 0 || (*state)->ufo_path != project.path) {
    return Err(std::string(texts::kFontChangedMeanwhile));
  }
  project.fea_content = *synced ? std::move(*synced) : (*state)->fea_content;
  return std::monostate{};
}

// After a save has written `written`: the modified flag stays set for text that arrived meanwhile.
Result<std::monostate, std::string> record_saved(AppHandle& app, const std::optional<std::string>& written) {
  auto state = app.state().lock();
  if (!state) return Err(std::string(texts::kStateLockFailed));
  take_saved_text(**state, written);
  return std::monostate{};
}

// Loads the folder, puts the project's feature text into it and writes it back through the
// writer's swap, so the folder is either fully saved or left as it was. `traced` prints the
// numbered steps of Save and Reload.
Result<std::monostate, std::string> write_project(const ProjectCopy& project, bool traced) {
  if (traced) trace(texts::kReloadLoadingUfo);
  auto font = ufo::load_ufo(fs::path(project.path), ufo::LoadOptions{.read_features = !project.fea_content});
  if (!font) {
    std::string error = font.error().display();
    if (traced) trace(texts::kReloadLoadFailed + error);
    return Err(std::move(error));
  }
  if (project.fea_content) font->features = *project.fea_content;
  if (traced) trace(texts::kReloadSavingUfo);
  auto saved = ufo::save_ufo(*font, fs::path(project.path));
  if (!saved) {
    if (traced) trace(texts::kReloadSaveFailed + saved.error());
    return Err(std::move(saved).error());
  }
  return std::monostate{};
}

bool is_ufo_folder(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "metainfo.plist", error);
}

bool is_empty_folder(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error) && fs::is_empty(folder, error) && !error;
}

// Whether `inner` is `outer` itself or lies below it, after resolving links and dots.
bool is_within(const fs::path& inner, const fs::path& outer) {
  std::error_code error;
  const fs::path a = fs::weakly_canonical(inner, error);
  if (error) return false;
  const fs::path b = fs::weakly_canonical(outer, error);
  if (error) return false;
  auto [end_b, end_a] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end_b == b.end() || (std::next(end_b) == b.end() && end_b->empty());
}

// Marks an open as running from the folder choice to the end of its load.
class OpenInProgress {
 public:
  explicit OpenInProgress(AppHandle& app) : app_(app) { change(+1); }
  ~OpenInProgress() { change(-1); }
  OpenInProgress(const OpenInProgress&) = delete;
  OpenInProgress& operator=(const OpenInProgress&) = delete;

 private:
  void change(int step) {
    if (auto state = app_.state().lock()) (*state)->opens_running += step;
  }
  AppHandle& app_;
};

// The parser's substitution trace goes to the console, one write per run of whole lines.
void trace_to_stderr(std::string_view lines) { std::fwrite(lines.data(), 1, lines.size(), stderr); }

// The summary as the page gets it: with the count of the load it comes from, which the editor
// names back with its text (text_load.hpp). Spliced in: the summary may hold a 64 MiB text.
std::string summary_of_load(const project::FontInfo& info, std::optional<std::uint64_t> load) {
  std::string text = project::to_json(info);
  if (!load || text.empty() || text.back() != '}') return text;
  text.pop_back();
  text += ",\"" + std::string(kLoadKey) + "\":" + std::to_string(*load) + "}";
  return text;
}

// Reads the folder and makes it the open project, announced with "font-loaded". Answers the
// summary sent. A failed read, or running out of memory on the way, leaves the project state as
// it was: an open project the page never heard of would be saved with the text the page still
// shows, another font's or none.
Result<std::string, std::string> load_project(AppHandle& app, const std::string& path) {
  auto info = project::read_font_info(path, trace_to_stderr);
  if (!info) return Err(std::move(info).error());
  auto opened = loaded_project(path, info->feacontent);  // its copies made before the state changes
  // Path and text change together and only now, so a save never pairs one font's folder with
  // another font's text; a font without a feature file leaves no text behind.
  std::optional<std::uint64_t> load;
  if (auto state = app.state().lock()) {
    exchange_open_project(**state, opened);
    load = ++(*state)->loads;
  }
  try {
    std::string summary = summary_of_load(*info, load);
    if (app.has_main_window()) (void)app.emit_to_main(events::kFontLoaded, summary);
    return summary;
  } catch (...) {
    if (auto state = app.state().lock(); load && state && (*state)->loads == *load) {
      exchange_open_project(**state, opened);
      --(*state)->loads;  // the texts of the page name the load it still shows
    }  // unlocked before the exception goes on, which would poison the lock
    throw;
  }
}

}  // namespace

JsonResult open_ufo_folder(AppHandle& app) {
  auto settled = settle_unsaved_changes(app, texts::kUnsavedChangesTitle, texts::kSaveBeforeOpening);
  if (!settled) return Err(std::move(settled).error());
  if (!*settled) return Err(std::string(texts::kOpenCancelled));
  // From the folder choice on: a save meanwhile would write the font being left, whose changes
  // may just have been discarded, or hand one font's text to the other.
  OpenInProgress opening(app);
  auto picked = app.pick_folder();
  if (!picked) return Err(std::string(texts::kNoFolderSelected));
  const std::string path = picked->string();
  auto summary = load_project(app, path);
  if (!summary) return Err(std::move(summary).error());
  return JsonText{std::move(*summary)};
}

TextResult save_ufo(AppHandle& app) {
  std::lock_guard<std::mutex> turn(app.state().save_turn());
  ProjectCopy project;
  {
    auto state = app.state().lock();
    if (!state) return Err(std::string(texts::kStateLockFailed));
    if (!(*state)->ufo_path) return Err(std::string(texts::kNoUfoLoaded));
    if ((*state)->opens_running > 0) return Err(std::string(texts::kSaveWhileOpening));
    project = {*(*state)->ufo_path, std::nullopt, (*state)->loads};
  }
  if (auto added = add_editor_text(app, project); !added) return Err(std::move(added).error());
  if (auto written = write_project(project, false); !written) return Err(std::move(written).error());
  if (auto recorded = record_saved(app, project.fea_content); !recorded) return Err(std::move(recorded).error());
  return texts::saved(project.path);
}

TextResult save_ufo_as(AppHandle& app, std::optional<std::string> familyname, std::optional<std::string> stylename) {
  std::optional<std::string> open_path;
  {
    auto state = app.state().lock();
    if (!state) return Err(std::string(texts::kLockFail));
    if ((*state)->opens_running > 0) return Err(std::string(texts::kSaveWhileOpening));
    open_path = (*state)->ufo_path;
  }
  auto picked = app.pick_save_file(SaveDialogOptions{texts::kSaveUfoAsTitle, std::nullopt});
  if (!picked) return Err(std::string(texts::kNoPathSelected));
  const fs::path target = *picked;
  const std::string target_text = target.string();

  // Never turn an unrelated folder into a UFO: the writer would replace its content.
  std::error_code error;
  if (fs::exists(target, error) && !is_empty_folder(target) && !is_ufo_folder(target)) {
    return Err(texts::save_as_target_not_a_ufo(target_text));
  }
  // The open font goes to the target with its folder's other files; an existing UFO there is
  // replaced whole, never merged.
  fs::path source = target;
  ufo::SaveOptions save_options;
  if (open_path) {
    source = fs::path(*open_path);
    if (is_within(target, source)) {
      if (!is_within(source, target)) {
        return Err(texts::save_as_target_inside_open_ufo(target_text));
      }
      source = target;  // saving as the open folder itself
    } else {
      save_options.carry_over_from = source;
    }
  }

  // Not while a save replaces the folder this copies.
  std::lock_guard<std::mutex> turn(app.state().save_turn());
  auto font = ufo::load_ufo(source);
  if (!font) return Err(font.error().display());
  if (familyname) font->set_family_name(std::move(*familyname));
  if (stylename) font->set_style_name(std::move(*stylename));
  if (auto saved = ufo::save_ufo(*font, target, save_options); !saved) return Err(std::move(saved).error());

  auto state = app.state().lock();
  if (!state) return Err(std::string(texts::kStateLockFailed));
  (*state)->ufo_path = target_text;
  return texts::saved_as(target_text);
}

TextResult save_and_reload(AppHandle& app) {
  std::lock_guard<std::mutex> turn(app.state().save_turn());
  trace(texts::kReloadTriggered);
  trace(texts::kReloadLocking);
  ProjectCopy project;
  {
    auto state = app.state().lock();
    if (!state) {
      trace(std::string(texts::kReloadLockFailed) + StateLock::kPoisonedText);
      return Err(std::string(texts::kStateLockFailed));
    }
    if (!(*state)->ufo_path) {
      trace(texts::kReloadNoPath);
      return Err(std::string(texts::kNoUfoFileOpen));
    }
    if ((*state)->opens_running > 0) {
      trace(std::string(texts::kReloadError) + texts::kSaveWhileOpening);
      return Err(std::string(texts::kSaveWhileOpening));
    }
    project = {*(*state)->ufo_path, std::nullopt, (*state)->loads};
  }
  if (auto added = add_editor_text(app, project); !added) {
    trace(std::string(texts::kReloadError) + added.error());
    return Err(std::move(added).error());
  }
  // An empty text writes no feature file (the editor of a font without one answers the empty
  // text), so the trace tells only of a text that reaches the file.
  const bool writes_text = project.fea_content && !project.fea_content->empty();
  trace(texts::reload_path_found(project.path, writes_text));
  if (writes_text) {
    // The text reaches the file through the writer's swap in step 6.
    trace(texts::reload_writing_fea((fs::path(project.path) / "features.fea").string()));
  }
  if (auto written = write_project(project, true); !written) return Err(std::move(written).error());

  trace(texts::kReloadLockingAgain);
  if (auto state = app.state().lock()) {
    take_saved_text(**state, project.fea_content);
    // Text typed while the save ran keeps the flag set.
    if (!(*state)->fea_modified) trace(texts::kReloadFlagReset);
  }
  trace(texts::kReloadStarting);
  auto reloaded = load_project(app, project.path);
  if (!reloaded) {
    trace(texts::kReloadReloadFailed + reloaded.error());
    return Err(texts::reload_failed(reloaded.error()));
  }
  trace(texts::kReloadSuccessful);
  return texts::saved_and_reloaded(project.path);
}

}  // namespace zarvel::app
