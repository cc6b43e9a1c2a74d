#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "zarvel/core/core_error.hpp"
#include "zarvel/core/result.hpp"
#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo {

// What the data and images stores of a font may hold together: each is read whole into memory,
// and a few sparse files could otherwise claim more than the machine has.
inline constexpr std::uintmax_t kMaxStoreBytes = std::uintmax_t{1} << 30;
// The largest features.fea read: the text is parsed once read, which takes many times its size.
inline constexpr std::uintmax_t kMaxFeatureBytes = std::uintmax_t{64} << 20;

struct LoadOptions {
  // A caller that replaces the feature text before saving skips the file on disk, so a
  // features.fea that cannot be read does not stop the user's own text from being saved.
  bool read_features = true;
};

// Loads a UFO folder (format 1, 2 or 3) with every layer and store; older formats are
// brought up to the current one in memory.
Result<Font, CoreError> load_ufo(const std::filesystem::path& folder, const LoadOptions& options = {});

// Default layer's glyph names in ascending UTF-8 byte order.
std::vector<std::string> default_layer_glyph_names(const Font& font);

}  // namespace zarvel::ufo
