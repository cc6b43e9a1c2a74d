#pragma once
// The project's feature text and its modified flag, kept in step: the project is modified exactly
// when the editor's text differs from the text last loaded or saved, so a load, or undoing back to
// the saved text, leaves nothing to ask about.
#include <optional>
#include <string>

#include "zarvel/commands/backend_state.hpp"

namespace zarvel::app {

// The editor's current text. The same text again leaves the flag as it was (set_fea_modified may
// have set it); a different one sets it by comparison with the saved text.
void take_editor_text(BackendState& state, std::string text);

// A load read `text` from disk (absent: the font has no feature file); counted in `loads`.
void take_loaded_text(BackendState& state, std::optional<std::string> text);

// The fields of the state that make the open project.
struct OpenProject {
  std::optional<std::string> ufo_path;
  std::optional<std::string> fea_content;
  std::string saved_fea;
  bool fea_modified = false;
};

// The project a load of `text` from the folder `path` opens. Its copies are made here, before the
// state changes, so that running out of memory leaves the state as it was.
OpenProject loaded_project(std::string path, std::optional<std::string> text);

// Exchanges the state's open project with `project`; cannot fail. A load puts its project in (and
// counts itself in `loads`), and may put the one it replaced back the same way.
void exchange_open_project(BackendState& state, OpenProject& project) noexcept;

// A save wrote `written` (absent: it kept the disk's feature file). Text that reached the state
// while the save ran differs from it and stays unsaved.
void take_saved_text(BackendState& state, const std::optional<std::string>& written);

}  // namespace zarvel::app
