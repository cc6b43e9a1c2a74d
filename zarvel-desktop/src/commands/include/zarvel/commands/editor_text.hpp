#pragma once
// The editor's text as the page holds it once every key typed before the call has been handled.
// Saves, compiles, exports and the unsaved-changes questions start from it: the texts the page
// pushes after each edit lag behind while the page is busy with earlier keys.
#include <chrono>
#include <optional>
#include <string>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::app {

// How long the page may stay silent. A page catching up with many keys is heard from after each;
// one key in a text of 20,000 lines took 10 seconds on a heavily loaded machine.
inline constexpr std::chrono::seconds kEditorTextTimeout{30};

// Asks the page for its text and takes the answer into the state. Answers the text, or nothing
// when there is no editor to ask (no window, or a page without one) or its editor holds no font's
// text (text_load.hpp): the state's text then stands. Fails with the text to show when the page
// does not answer in time, answers nonsense, or when the answer may be another font's text: one
// was loaded meanwhile, or the editor still shows an earlier one.
Result<std::optional<std::string>, std::string> sync_editor_text(AppHandle& app);

}  // namespace zarvel::app
