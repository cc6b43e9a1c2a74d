/*
 * Turns the summary records into compact JSON text. An overloaded value_of builds an ordered_json
 * object for each record type, with keys in insertion order. array_of maps a vector through the
 * matching value_of, and compact dumps the result. Each public to_json is value_of followed by
 * compact.
 */
#include "zarvel/project/font_info_json.hpp"

#include <nlohmann/json.hpp>

namespace zarvel::project {
namespace {

using Json = nlohmann::ordered_json;

// An absent text becomes JSON null rather than a missing key.
Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json value_of(const LookupInfo& info) {
  Json j = Json::object();
  j["name"] = info.name;
  j["statementcount"] = info.statementcount;
  j["isGhost"] = info.isGhost;
  return j;
}

// Declared here so the FeatureInfo and LanguageSystemInfo overloads can call it. It is defined
// after every value_of it needs, so ordinary lookup at its definition sees them all.
template <class T>
Json array_of(const std::vector<T>& items);

Json value_of(const FeatureInfo& info) {
  Json j = Json::object();
  j["name"] = info.name;
  j["statementcount"] = info.statementcount;
  j["lookups"] = array_of(info.lookups);
  return j;
}

Json value_of(const LanguageSystemInfo& info) {
  Json j = Json::object();
  j["script"] = info.script;
  j["language"] = info.language;
  j["features"] = array_of(info.features);
  return j;
}

Json value_of(const std::string& text) { return Json(text); }

template <class T>
Json array_of(const std::vector<T>& items) {
  Json j = Json::array();
  for (const auto& item : items) j.push_back(value_of(item));
  return j;
}

Json value_of(const FontInfo& info) {
  Json j = Json::object();
  j["path"] = info.path;
  j["familyname"] = info.familyname;
  j["stylename"] = info.stylename;
  j["glyphcount"] = info.glyphcount;
  j["glyphnames"] = array_of(info.glyphnames);
  j["languagesystems"] = array_of(info.languagesystems);
  j["features"] = array_of(info.features);
  j["lookups"] = array_of(info.lookups);
  j["feacontent"] = text_or_null(info.feacontent);
  j["feaerror"] = text_or_null(info.feaerror);
  return j;
}

// Texts come from files and may hold invalid UTF-8; replacing it keeps the writer from failing.
std::string compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// An indent of -1 dumps on one line with no spaces, e.g.
// {"name":"x","statementcount":2,"isGhost":false}.
std::string to_json(const LookupInfo& info) { return compact(value_of(info)); }
std::string to_json(const FeatureInfo& info) { return compact(value_of(info)); }
std::string to_json(const LanguageSystemInfo& info) { return compact(value_of(info)); }
std::string to_json(const FontInfo& info) { return compact(value_of(info)); }

}  // namespace zarvel::project
