/*
 * Reads an optional load count from a request object and checks it against the state's load count.
 * A missing or null key gives an empty load, not an error.
 */
#include "zarvel/commands/text_load.hpp"

#include "zarvel/commands/args.hpp"

namespace zarvel::app {

// A load without a value always counts as current; otherwise it must equal state.loads exactly.
bool is_current_load(const BackendState& state, TextLoad load) { return !load || *load == state.loads; }

Result<TextLoad, std::string> named_load(const nlohmann::json& object) {
  const auto found = object.find(kLoadKey);
  if (found == object.end() || found->is_null()) return TextLoad();
  auto count = read_count(*found);
  if (!count) return Err(std::move(count).error());
  return TextLoad(*count);
}

}  // namespace zarvel::app
