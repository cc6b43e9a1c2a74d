#pragma once
// Summarises a parsed feature file: its language systems with the features that have rules for
// them, its feature blocks, and its lookup blocks.
#include <vector>

#include "zarvel/project/font_info.hpp"
#include "zarvel/fea/model.hpp"

namespace zarvel::project {

struct FeaSummary {
  std::vector<LanguageSystemInfo> languagesystems;
  std::vector<FeatureInfo> features;
  std::vector<LookupInfo> lookups;  // one per distinct lookup-block name, never a ghost
};

FeaSummary summarize_fea(const fea::FeaFile& file);

}  // namespace zarvel::project
