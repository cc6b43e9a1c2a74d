#pragma once
// What the page learns from one parse: its script binding (binding.cpp) hands exactly this to the
// page, and the native tool beside it (page_outcome_tool.cpp) prints it, so that the page's
// WebAssembly build can be compared with the native core.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarvel/fea/parse_fea.hpp"

namespace zarvel::page {

struct PageOutcome {
  bool ok = false;
  std::string error;  // the core error's display text when not ok
  std::vector<std::pair<std::string, std::string>> language_systems;  // script, language
  std::vector<std::string> features;  // feature block tags, in file order
  std::vector<std::string> lookups;   // lookup block names, in file order
  std::size_t glyph_classes = 0;
  std::size_t mark_classes = 0;
};

inline PageOutcome page_outcome(std::string_view text) {
  // No trace writer: the page has no standard error, and the trace would fill the browser console.
  auto parsed = fea::parse_fea(text);
  PageOutcome out;
  out.ok = parsed.ok();
  if (!parsed.ok()) {
    out.error = parsed.error().display();
    return out;
  }
  const fea::FeaFile& file = parsed.value();
  for (const auto& system : file.language_systems) out.language_systems.emplace_back(system.script, system.language);
  for (const auto& feature : file.features) out.features.emplace_back(feature.tag);
  for (const auto& lookup : file.lookups) out.lookups.emplace_back(lookup.name);
  out.glyph_classes = file.glyph_classes.size();
  out.mark_classes = file.mark_classes.size();
  return out;
}

}  // namespace zarvel::page
