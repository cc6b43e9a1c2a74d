#include "zarvel/project/project_loader.hpp"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

#include "zarvel/core/utf8.hpp"
#include "zarvel/project/fea_summary.hpp"
#include "zarvel/project/font_info_json.hpp"
#include "zarvel/fea/parse_fea.hpp"
#include "zarvel/io/whole_file.hpp"
#include "zarvel/ufo/load_ufo.hpp"

namespace zarvel::project {

namespace {

// The parser's substitution trace goes to the console, one write per run of whole lines.
void trace_to_stderr(std::string_view lines) { std::fwrite(lines.data(), 1, lines.size(), stderr); }

}  // namespace

void emit_font_loaded(app::AppHandle& app, const FontInfo& info) {
  if (!app.has_main_window()) return;
  (void)app.emit_to_main("font-loaded", to_json(info));
}

Result<FontInfo, std::string> load_font_info(app::AppHandle& app, const std::string& path) {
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
    auto parsed = fea::parse_fea(*info.feacontent, trace_to_stderr);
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

  // Path and text change together and only now, so a save never pairs one font's folder with
  // another font's text; a font without a feature file leaves no text behind.
  if (auto state = app.state().lock()) {
    (*state)->ufo_path = path;
    (*state)->fea_content = info.feacontent;
  }
  emit_font_loaded(app, info);
  return info;
}

}  // namespace zarvel::project
