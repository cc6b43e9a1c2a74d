#include "zarvel/commands/unsaved_changes.hpp"

#include "zarvel/commands/commands.hpp"

namespace zarvel::app {

Result<bool, std::string> settle_unsaved_changes(AppHandle& app, const std::string& title, const std::string& text) {
  bool modified = false;
  // A lock that cannot be taken lets the caller go ahead, as a close does.
  if (auto state = app.state().lock()) modified = (*state)->fea_modified;
  if (!modified) return true;
  switch (app.ask_yes_no(MessageKind::Warning, title, text)) {
    case Choice::No: return true;
    case Choice::Dismissed: return false;
    case Choice::Yes: break;
  }
  if (auto saved = save_ufo(app); !saved) return Err(std::move(saved).error());
  return true;
}

}  // namespace zarvel::app
