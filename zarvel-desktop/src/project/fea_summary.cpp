/*
 * Builds a FeaSummary from a parsed feature file. lookup_map indexes the lookup blocks by name.
 * summarize_fea then copies the declared language systems and lists each feature block with its
 * full statement count. For each block it runs a BlockWalk, which attributes substitution,
 * position and lookup-reference statements to the matching language system's feature entry.
 * Lookups are reported in name order from the map, so a repeated name appears once.
 */
#include "zarvel/project/fea_summary.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace zarvel::project {
namespace {

using LookupMap = std::map<std::string, LookupInfo>;

// For example, two blocks named "a" with 3 and then 5 statements leave one entry {a, 5, false}.
LookupMap lookup_map(const fea::FeaFile& file) {
  LookupMap map;
  for (const auto& block : file.lookups) {
    // A later block of the same name replaces the earlier one.
    map[block.name] = LookupInfo{block.name, block.statements.size(), false};
  }
  return map;
}

// Walks one feature block, attributing its rules to the language system selected by the
// script and language statements seen so far in this block.
class BlockWalk {
 public:
  BlockWalk(const fea::FeatureBlock& block, const LookupMap& lookups, std::vector<LanguageSystemInfo>& systems)
      : block_(block), lookups_(lookups), systems_(systems) {}

  // A Script statement resets the language to "dflt", while a Language statement keeps the current
  // script. Statements of any other kind are neither counted nor attributed.
  void run() {
    for (const auto& statement : block_.statements) {
      if (const auto* script = statement.get_if<fea::Script>()) {
        script_ = script->tag;
        language_ = "dflt";
      } else if (const auto* language = statement.get_if<fea::Language>()) {
        language_ = language->tag;
      } else if (statement.is<fea::SimpleSubstitution>() || statement.is<fea::SimplePosition>()) {
        attribute(nullptr);
      } else if (const auto* reference = statement.get_if<fea::LookupReference>()) {
        attribute(reference);
      }
    }
  }

 private:
  // Rules under a script/language pair that no languagesystem statement declared are dropped.
  // Otherwise the feature entry for this block's tag is found, or appended with count 0, and its
  // count grows by one per rule or reference. A reference to a known lookup copies that lookup's
  // info. An unknown name is recorded as a ghost with count 0, once per reference.
  void attribute(const fea::LookupReference* reference) {
    auto system = std::find_if(systems_.begin(), systems_.end(), [&](const LanguageSystemInfo& s) {
      return s.script == script_ && s.language == language_;
    });
    if (system == systems_.end()) return;
    auto& features = system->features;
    auto feature = std::find_if(features.begin(), features.end(),
                                [&](const FeatureInfo& f) { return f.name == block_.tag; });
    if (feature == features.end()) {
      features.push_back(FeatureInfo{block_.tag, 0, {}});
      feature = std::prev(features.end());
    }
    ++feature->statementcount;
    if (reference == nullptr) return;
    if (auto known = lookups_.find(reference->name); known != lookups_.end()) {
      feature->lookups.push_back(known->second);
    } else {
      feature->lookups.push_back(LookupInfo{reference->name, 0, true});
    }
  }

  const fea::FeatureBlock& block_;
  const LookupMap& lookups_;
  std::vector<LanguageSystemInfo>& systems_;
  // Each walk starts at DFLT/dflt, so a script set in one block does not carry into the next.
  std::string script_ = "DFLT";
  std::string language_ = "dflt";
};

}  // namespace

FeaSummary summarize_fea(const fea::FeaFile& file) {
  FeaSummary summary;
  const LookupMap lookups = lookup_map(file);
  for (const auto& system : file.language_systems) {
    summary.languagesystems.push_back(LanguageSystemInfo{system.script, system.language, {}});
  }
  for (const auto& block : file.features) {
    summary.features.push_back(FeatureInfo{block.tag, block.statements.size(), {}});
    BlockWalk(block, lookups, summary.languagesystems).run();
  }
  // Iterating the std::map yields lookups sorted by name, not in file order.
  for (const auto& entry : lookups) summary.lookups.push_back(entry.second);
  return summary;
}

}  // namespace zarvel::project
