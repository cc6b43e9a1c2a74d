// The page's view of the language core: parse_fea answers a plain script object,
// {ok: true, language_systems, features, lookups, glyph_classes, mark_classes} or {ok: false, error}.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "zarvel/fea/parse_fea.hpp"

namespace {

using emscripten::val;

val texts_of_blocks(const auto& blocks, auto field) {
  val out = val::array();
  unsigned i = 0;
  for (const auto& block : blocks) out.set(i++, val(std::string(block.*field)));
  return out;
}

val parse_fea_for_page(const std::string& text) {
  // No trace writer: the page has no standard error, and the trace would fill the browser console.
  auto parsed = zarvel::fea::parse_fea(text);
  val out = val::object();
  out.set("ok", val(parsed.ok()));
  if (!parsed.ok()) {
    out.set("error", val(parsed.error().display()));
    return out;
  }
  const zarvel::fea::FeaFile& file = parsed.value();
  val systems = val::array();
  unsigned i = 0;
  for (const auto& system : file.language_systems) {
    val entry = val::object();
    entry.set("script", val(std::string(system.script)));
    entry.set("language", val(std::string(system.language)));
    systems.set(i++, entry);
  }
  out.set("language_systems", systems);
  out.set("features", texts_of_blocks(file.features, &zarvel::fea::FeatureBlock::tag));
  out.set("lookups", texts_of_blocks(file.lookups, &zarvel::fea::LookupBlock::name));
  out.set("glyph_classes", val(static_cast<double>(file.glyph_classes.size())));
  out.set("mark_classes", val(static_cast<double>(file.mark_classes.size())));
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(zarvel_core) {
  emscripten::function("parse_fea", &parse_fea_for_page);
}
