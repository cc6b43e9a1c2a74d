/*
 * Keeps fea_content, saved_fea and fea_modified in step as editor text arrives, a load finishes or
 * a save writes. It also swaps an open project in or out of the state.
 */
#include "zarvel/commands/fea_text.hpp"

#include <utility>

namespace zarvel::app {

void take_editor_text(BackendState& state, std::string text) {
  // Identical text changes nothing, so fea_modified keeps its value.
  if (state.fea_content == text) return;
  state.fea_modified = text != state.saved_fea;
  state.fea_content = std::move(text);
}

void take_loaded_text(BackendState& state, std::optional<std::string> text) {
  // A load without text records an empty saved text while fea_content stays absent. loads advances
  // so that a waiting save can tell the font changed.
  state.saved_fea = text.value_or(std::string());
  state.fea_content = std::move(text);
  state.fea_modified = false;
  ++state.loads;
}

void take_saved_text(BackendState& state, const std::optional<std::string>& written) {
  if (written) state.saved_fea = *written;
  // Absent content compares as the saved text and reads as unmodified. With nothing written, the
  // earlier saved text stays.
  state.fea_modified = state.fea_content.value_or(state.saved_fea) != state.saved_fea;
}

OpenProject loaded_project(std::string path, std::optional<std::string> text) {
  OpenProject project{std::move(path), std::nullopt, text.value_or(std::string()), false};
  project.fea_content = std::move(text);
  return project;
}

void exchange_open_project(BackendState& state, OpenProject& project) noexcept {
  // The project receives the state's former values; loads, opens_running and close_settled stay
  // with the state.
  std::swap(state.ufo_path, project.ufo_path);
  std::swap(state.fea_content, project.fea_content);
  std::swap(state.saved_fea, project.saved_fea);
  std::swap(state.fea_modified, project.fea_modified);
}

}  // namespace zarvel::app
