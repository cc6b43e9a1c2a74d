#pragma once
// The summary of an opened font project, as answered to the page and sent with "font-loaded".
// Field order is the JSON key order; the page reads these keys by name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvel::project {

struct LookupInfo {
  std::string name;
  std::uint64_t statementcount = 0;
  // Referenced from a feature block but defined by no lookup block.
  bool isGhost = false;  // NOLINT(readability-identifier-naming): the JSON key
  bool operator==(const LookupInfo&) const = default;
};

// Two uses share this type: a feature block of the file (statementcount = all its statements,
// lookups empty) and a feature under one language system (statementcount = its attributed
// rules, lookups = its attributed lookup references in order).
struct FeatureInfo {
  std::string name;
  std::uint64_t statementcount = 0;
  std::vector<LookupInfo> lookups;
  bool operator==(const FeatureInfo&) const = default;
};

struct LanguageSystemInfo {
  std::string script;
  std::string language;
  std::vector<FeatureInfo> features;
  bool operator==(const LanguageSystemInfo&) const = default;
};

struct FontInfo {
  std::string path;
  std::string familyname;
  std::string stylename;
  std::uint64_t glyphcount = 0;
  std::vector<std::string> glyphnames;
  std::vector<LanguageSystemInfo> languagesystems;
  std::vector<FeatureInfo> features;
  std::vector<LookupInfo> lookups;
  std::optional<std::string> feacontent;
  std::optional<std::string> feaerror;
  bool operator==(const FontInfo&) const = default;
};

}  // namespace zarvel::project
