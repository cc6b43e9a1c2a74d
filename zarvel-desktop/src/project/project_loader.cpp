#include "zarvel/project/project_loader.hpp"

#include <filesystem>
#include <utility>

#include "zarvel/core/utf8.hpp"
#include "zarvel/project/fea_summary.hpp"
#include "zarvel/fea/parse_fea.hpp"
#include "zarvel/io/whole_file.hpp"
#include "zarvel/ufo/load_ufo.hpp"

namespace zarvel::project {

Result<FontInfo, std::string> read_font_info(const std::string& path, const fea::TraceWriter& trace) {
  auto font = ufo::load_ufo(std::filesystem::path(path));
  if (!font) return Err("Failed to load UFO: " + font.error().display());

  FontInfo info;
  info.path = path;
  info.familyname = font->family_name().value_or("");
  info.stylename = font->style_name().value_or("");

  // Read separately from the loaded font: the file on disk is what the editor shows and saves.
  auto features = io::read_file(std::filesystem::path(path) / "features.fea");
  if (features && utf8::is_valid(*features)) info.feacontent = std::move(*features);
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
