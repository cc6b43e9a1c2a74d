#include "zarvel/commands/editor_text.hpp"

#include <nlohmann/json.hpp>

#include "zarvel/commands/fea_text.hpp"
#include "zarvel/commands/protocol.hpp"
#include "zarvel/commands/text_load.hpp"
#include "zarvel/commands/texts.hpp"

namespace zarvel::app {

Result<std::optional<std::string>, std::string> sync_editor_text(AppHandle& app) {
  if (!app.has_main_window()) return std::optional<std::string>();
  std::uint64_t loads = 0;
  {
    auto state = app.state().lock();
    if (!state) return Err(std::string(texts::kStateLockFailed));
    loads = (*state)->loads;
  }
  const shell::PageAnswer answer = app.ask_page(std::string(requests::kEditorText), kEditorTextTimeout);
  switch (answer.kind) {
    case shell::PageAnswer::Kind::NoAnswerer: return std::optional<std::string>();
    case shell::PageAnswer::Kind::TimedOut: return Err(std::string(texts::kEditorTextTimedOut));
    case shell::PageAnswer::Kind::Failed: return Err(texts::editor_text_failed(answer.json));
    case shell::PageAnswer::Kind::Answered: break;
  }
  const auto value = nlohmann::json::parse(answer.json, nullptr, false);
  const auto content = value.is_object() ? value.find("content") : value.end();
  if (content == value.end() || !content->is_string()) {
    return Err(texts::editor_text_failed("the answer holds no text"));
  }
  const auto load = named_load(value);
  if (!load) return Err(texts::editor_text_failed("the answer names no load: " + load.error()));
  std::string text = content->get<std::string>();
  auto state = app.state().lock();
  if (!state) return Err(std::string(texts::kStateLockFailed));
  // The answer may come from the editor of the font that was open before.
  if ((*state)->loads != loads) return Err(std::string(texts::kFontChangedMeanwhile));
  if (!is_current_load(**state, *load)) {
    // An editor that never received a font (a page reloaded since) holds none of its text: the
    // state's, as last pushed, stands. One that still shows an earlier font would hand its text
    // to this one.
    if (*load == 0) return std::optional<std::string>();
    return Err(std::string(texts::kEditorShowsEarlierLoad));
  }
  take_editor_text(**state, text);
  return std::optional<std::string>(std::move(text));
}

}  // namespace zarvel::app
