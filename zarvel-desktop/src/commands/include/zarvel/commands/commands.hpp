#pragma once
// The bodies of the twelve page commands, with their arguments already decoded.
// dispatch_command decodes the JSON arguments, runs a body on a worker and renders its answer.

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/commands/text_load.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::app {

// A value already rendered as compact JSON text (records keep their own key order), with the raw
// bytes its markers name.
struct JsonText {
  std::string text;
  shell::Attachments bytes = {};
};

using TextResult = Result<std::string, std::string>;     // answered as a JSON string
using JsonResult = Result<JsonText, std::string>;        // answered as the JSON text itself
using UnitResult = Result<std::monostate, std::string>;  // answered as null
using FlagResult = Result<bool, std::string>;            // answered as true/false

JsonResult open_ufo_folder(AppHandle& app);  // FontInfo
TextResult save_ufo(AppHandle& app);
TextResult save_ufo_as(AppHandle& app, std::optional<std::string> familyname, std::optional<std::string> stylename);
TextResult save_and_reload(AppHandle& app);
JsonResult compileandpreview(AppHandle& app, const nlohmann::json& feature_tree);  // CompilePreviewResult
TextResult export_ttf(AppHandle& app);
JsonResult export_otf(AppHandle& app, const std::string& output_path, const nlohmann::json& feature_tree);
UnitResult set_fea_modified(AppHandle& app, bool modified);
FlagResult check_unsaved_changes(AppHandle& app);
FlagResult exit_app(AppHandle& app);
// Takes the text only when it names the current load (text_load.hpp) or none.
UnitResult update_fea_content(AppHandle& app, std::string content, TextLoad load = {});
JsonResult highlight_fea(const std::string& content);  // list of highlighted lines
// The same lines as colour indices and lengths, for a caller that holds the text.
JsonResult highlight_fea_spans(const std::string& content);

}  // namespace zarvel::app
