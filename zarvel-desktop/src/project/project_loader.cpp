#include "zarvel/project/project_loader.hpp"

#include <filesystem>
#include <utility>

#include "zarvel/project/fea_summary.hpp"
#include "zarvel/fea/parse_fea.hpp"
#include "zarvel/ufo/load_ufo.hpp"

namespace zarvel::project {

Result<FontInfo, std::string> read_font_info(const std::string& path, const fea::TraceWriter& trace) {
  auto font = ufo::load_ufo(std::filesystem::path(path));
  if (!font) return Err("Failed to load UFO: " + font.error().display());

  FontInfo info;
  info.path = path;
  info.familyname = font->family_name().value_or("");
  info.stylename = font->style_name().value_or("");

  // The text the font was read with, from the one read of the file: a second read could find
  // another file, or fail where the first did not, and show an empty editor over a full file.
  const auto feature_file = font->seen.entries.find("features.fea");
  if (feature_file != font->seen.entries.end() && feature_file->second.kind == ufo::EntrySeen::Kind::File) {
    info.feacontent = std::move(font->features);
  }
  if (info.feacontent) {
    auto parsed = fea::parse_fea(*info.feacontent, trace);
    if (parsed) {
      FeaSummary summary = summarize_fea(*parsed);
      info.languagesystems = std::move(summary.languagesystems);
      info.features = std::move(summary.features);
      info.lookups = std::move(summary.lookups);
    } else {
      info.feaerror = parsed.error().display();
    }
  }

  info.glyphnames = ufo::default_layer_glyph_names(*font);
  info.glyphcount = info.glyphnames.size();
  return info;
}

}  // namespace zarvel::project
