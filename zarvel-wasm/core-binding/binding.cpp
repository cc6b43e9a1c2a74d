// The page's view of the language core: parse_fea answers a plain script object,
// {ok: true, language_systems, features, lookups, glyph_classes, mark_classes} or {ok: false, error}.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "page_outcome.hpp"

namespace {

using emscripten::val;

// Builds a JavaScript array that holds the strings in order, at indices counting up from zero.
val array_of(const std::vector<std::string>& texts) {
  val out = val::array();
  unsigned i = 0;
  for (const std::string& text : texts) out.set(i++, val(text));
  return out;
}

// Turns one parse into a plain script object. On failure, only ok and error are set.
val parse_fea_for_page(const std::string& text) {
  const zarvel::page::PageOutcome outcome = zarvel::page::page_outcome(text);
  val out = val::object();
  out.set("ok", val(outcome.ok));
  if (!outcome.ok) {
    out.set("error", val(outcome.error));
    return out;
  }
  // Each language system becomes an object with script and language fields, kept in the outcome's
  // order.
  val systems = val::array();
  unsigned i = 0;
  for (const auto& [script, language] : outcome.language_systems) {
    val entry = val::object();
    entry.set("script", val(script));
    entry.set("language", val(language));
    systems.set(i++, entry);
  }
  out.set("language_systems", systems);
  out.set("features", array_of(outcome.features));
  out.set("lookups", array_of(outcome.lookups));
  // The counts are cast to double so that the page receives a plain number.
  out.set("glyph_classes", val(static_cast<double>(outcome.glyph_classes)));
  out.set("mark_classes", val(static_cast<double>(outcome.mark_classes)));
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(zarvel_core) {
  // Exposes the function to script under the name parse_fea.
  emscripten::function("parse_fea", &parse_fea_for_page);
}
