// The commands that read or change the project state directly.
#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/editor_text.hpp"
#include "zarvel/commands/fea_text.hpp"
#include "zarvel/commands/text_load.hpp"
#include "zarvel/commands/texts.hpp"

namespace zarvel::app {

UnitResult update_fea_content(AppHandle& app, std::string content, TextLoad load) {
  auto state = app.state().lock();
  if (!state) return Err(std::string(texts::kStateLockFailed));
  // Typed into the font open before this one (just before its open ended), or into a page that
  // shows none: the current font's text stays. Not a failure: the page has moved on.
  if (!is_current_load(**state, load)) return std::monostate{};
  take_editor_text(**state, std::move(content));
  return std::monostate{};
}

UnitResult set_fea_modified(AppHandle& app, bool modified) {
  auto state = app.state().lock();
  if (!state) return Err(std::string(texts::kStateLockFailed));
  (*state)->fea_modified = modified;
  return std::monostate{};
}

FlagResult check_unsaved_changes(AppHandle& app) {
  // Keys still on their way count; a page that cannot say leaves the state's own answer.
  (void)sync_editor_text(app);
  auto state = app.state().lock();
  if (!state) return Err(std::string(texts::kStateLockFailed));
  return (*state)->fea_modified;
}

FlagResult exit_app(AppHandle& app) {
  (void)sync_editor_text(app);
  bool modified = false;
  {
    auto state = app.state().lock();
    if (!state) return Err(std::string(texts::kStateLockFailed));
    modified = (*state)->fea_modified;
  }
  if (modified) return true;
  app.request_exit(0);
  return false;
}

}  // namespace zarvel::app
