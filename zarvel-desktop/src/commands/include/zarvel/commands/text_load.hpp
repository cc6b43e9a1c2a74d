#pragma once
// Which load of the project a text from the page was typed into. "font-loaded" carries the count
// of loads so far (kLoadKey); the editor names it back with every text it answers or pushes. An
// open can finish while the page still shows the font before it, and a page reloaded since shows
// no font at all: the texts such a page sends belong to no font of the native side's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zarvel/commands/backend_state.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::app {

inline constexpr std::string_view kLoadKey = "load";

// The load a text names, or nothing from a sender that names none (a tool, a test), whose text
// is taken as the current load's. Load 0 is the editor's before any "font-loaded" reached it.
using TextLoad = std::optional<std::uint64_t>;

// Whether a text naming `load` may stand for the project's current text.
bool is_current_load(const BackendState& state, TextLoad load);

// The load named under kLoadKey in an object the page sent; missing or null names none. Fails
// with the reason when it is not a count.
Result<TextLoad, std::string> named_load(const nlohmann::json& object);

}  // namespace zarvel::app
