/*
 * Holds the protocol's command table and how each row answers. A row's lambda reads that command's
 * arguments through the ArgReader in the order listed, then hands them to answer. answer returns
 * the first argument error, or calls the body and turns its result into a Reply with the render
 * overload for its result type. find_command and protocol_commands both read this one table.
 */
#include "zarvel/commands/protocol.hpp"

#include <optional>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "zarvel/commands/commands.hpp"

namespace zarvel::app {
namespace {

using nlohmann::json;

// Compact output with no indent; invalid UTF-8 in a text is replaced instead of making dump throw,
// so an odd file name still yields an answer.
std::string to_json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply fail(const std::string& text) { return {false, error_json(text)}; }

// A text answer becomes a JSON string, so Saved as a/b reaches the page quoted and escaped.
Reply render(const TextResult& r) { return r ? Reply{true, to_json_text(json(r.value()))} : fail(r.error()); }
// The body already produced JSON text, so it and its attachments are moved through untouched.
Reply render(JsonResult&& r) {
  return r ? Reply{true, std::move(r.value().text), std::move(r.value().bytes)} : fail(r.error());
}
Reply render(const UnitResult& r) { return r ? Reply{true, "null"} : fail(r.error()); }
Reply render(const FlagResult& r) { return r ? Reply{true, r.value() ? "true" : "false"} : fail(r.error()); }

template <typename T>
void keep_first_error(std::optional<std::string>& error, const Result<T, std::string>& argument) {
  // Only the first failure is kept, so later argument errors never overwrite it.
  if (!error && !argument) error = argument.error();
}

// Answers the first argument that could not be read, or runs the body with them all; bodies that
// need nothing of the application are called without it.
template <typename Body, typename... Args>
Reply answer(Body body, AppHandle& app, Result<Args, std::string>... args) {
  std::optional<std::string> error;
  (keep_first_error(error, args), ...);
  if (error) return fail(*error);
  // Chosen at compile time, so a body without an AppHandle parameter still fits a row.
  if constexpr (std::is_invocable_v<Body, AppHandle&, Args...>) {
    return render(body(app, std::move(args).value()...));
  } else {
    (void)app;
    return render(body(std::move(args).value()...));
  }
}

// clang-format off
constexpr std::array<CommandSpec, 12> kCommands{{
    {"open_ufo_folder", Lane::Worker, Caller::Page,
     [](AppHandle& app, const ArgReader&) { return answer(open_ufo_folder, app); }},
    {"save_ufo", Lane::Worker, Caller::Page,
     [](AppHandle& app, const ArgReader&) { return answer(save_ufo, app); }},
    {"save_ufo_as", Lane::Worker, Caller::Page,
     [](AppHandle& app, const ArgReader& a) {
       return answer(save_ufo_as, app, a.optional_string("familyname"), a.optional_string("stylename"));
     }},
    {"save_and_reload", Lane::Worker, Caller::NativeOnly,
     [](AppHandle& app, const ArgReader&) { return answer(save_and_reload, app); }},
    {"compileandpreview", Lane::Compile, Caller::Page,
     [](AppHandle& app, const ArgReader& a) { return answer(compileandpreview, app, a.required_value("featureTree")); }},
    {"export_ttf", Lane::Compile, Caller::Page,
     [](AppHandle& app, const ArgReader&) { return answer(export_ttf, app); }},
    {"export_otf", Lane::Worker, Caller::Page,
     [](AppHandle& app, const ArgReader& a) {
       return answer(export_otf, app, a.required_string("outputPath"), a.required_value("featureTree"));
     }},
    {"set_fea_modified", Lane::Worker, Caller::Page,
     [](AppHandle& app, const ArgReader& a) { return answer(set_fea_modified, app, a.required_bool("modified")); }},
    {"check_unsaved_changes", Lane::Worker, Caller::Page,
     [](AppHandle& app, const ArgReader&) { return answer(check_unsaved_changes, app); }},
    {"exit_app", Lane::Worker, Caller::NativeOnly,
     [](AppHandle& app, const ArgReader&) { return answer(exit_app, app); }},
    // The page sends its text on every edit without waiting; applying the pushes out of order
    // could leave an older text in the state, which a later save would write over the user's edits.
    {"update_fea_content", Lane::InOrder, Caller::Page,
     [](AppHandle& app, const ArgReader& a) {
       return answer(update_fea_content, app, a.required_string("content"), a.optional_count(kLoadKey));
     }},
    {"highlight_fea", Lane::Worker, Caller::Page,
     [](AppHandle& app, const ArgReader& a) {
       // Both bodies must have the same function type for the conditional to compile.
       return answer(a.answer_form() == "spans" ? highlight_fea_spans : highlight_fea, app, a.required_string("content"));
     }},
}};
// clang-format on

}  // namespace

std::span<const CommandSpec> protocol_commands() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  for (const auto& command : kCommands) {
    // Exact, case-sensitive match; the first row that matches wins.
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string error_json(const std::string& text) { return to_json_text(json(text)); }

}  // namespace zarvel::app
