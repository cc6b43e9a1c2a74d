#include "zarvel/commands/unsaved_changes.hpp"

#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/editor_text.hpp"

namespace zarvel::app {

Result<bool, std::string> settle_unsaved_changes(AppHandle& app, const std::string& title, const std::string& text) {
  // The question is about the editor's text with every key typed so far. A page that cannot
  // hand it over leaves the state's judgement; Yes then fails in the save, with its message.
  (void)sync_editor_text(app);
  bool modified = false;
  // A lock that cannot be taken lets the caller go ahead, as a close does.
  if (auto state = app.state().lock()) modified = (*state)->fea_modified;
  if (!modified) return true;
  switch (app.ask_yes_no(shell::DialogKind::Warning, title, text)) {
    case shell::DialogAnswer::Decline: return true;
    case shell::DialogAnswer::Dismiss: return false;
    case shell::DialogAnswer::Accept: break;
  }
  if (auto saved = save_ufo(app); !saved) return Err(std::move(saved).error());
  return true;
}

}  // namespace zarvel::app
