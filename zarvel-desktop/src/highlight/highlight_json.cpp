#include "zarvel/highlight/highlight_json.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "zarvel/highlight/highlight_text.hpp"
#include "zarvel/highlight/large_buffer.hpp"
#include "zarvel/highlight/worker_pool.hpp"

namespace zarvel::highlight {

namespace {

// Below this many lines per stretch, handing work to another thread costs more than it saves.
constexpr std::size_t kMinLinesPerStretch = 1000;
// A typical answer in pairs is about twelve times the text; in spans, about the text's size.
constexpr std::size_t kPairsPerTextByte = 16;
constexpr std::size_t kSpansPerTextByte = 2;

struct Stretch {
  std::size_t first_line = 0;
  std::size_t end_line = 0;
  std::unique_ptr<HighlightState> state;  // as it stands after the stretch's last line
  std::string json;                       // the stretch's lines, comma-separated; the first opens the answer
  std::vector<std::vector<Token>> kept;
  std::optional<std::string> error;
};

std::string answer_opening(AnswerForm form, const Theme& theme) {
  if (form == AnswerForm::Pairs) return "[";
  std::string opening = "{\"colours\":[";
  for (std::size_t id = 0; id < theme.palette_size(); ++id) {
    if (id > 0) opening.push_back(',');
    opening += "\"" + theme.css(static_cast<ColourId>(id)) + "\"";
  }
  return opening + "],\"spans\":[";
}

std::string_view answer_closing(AnswerForm form) { return form == AnswerForm::Pairs ? "]" : "]}"; }

// Highlights the stretch's lines with `state`, which then stands after them.
void run(Stretch& stretch, HighlightState& state, std::string_view text, const std::vector<std::string_view>& lines,
         const Theme& theme, std::size_t keep_lines, AnswerForm form) {
  stretch.json.clear();
  stretch.kept.clear();
  stretch.error.reset();
  const std::string_view last = lines[stretch.end_line - 1];
  const auto bytes = static_cast<std::size_t>(last.data() + last.size() - lines[stretch.first_line].data());
  reserve_large(stretch.json, bytes * (form == AnswerForm::Pairs ? kPairsPerTextByte : kSpansPerTextByte));
  if (stretch.first_line == 0) stretch.json += answer_opening(form, theme);
  std::vector<Token> tokens;
  for (std::size_t i = stretch.first_line; i < stretch.end_line; ++i) {
    tokens.clear();
    const auto offset = static_cast<std::size_t>(lines[i].data() - text.data());
    auto done = state.highlight_line(lines[i], offset, tokens);
    if (!done) {
      stretch.error = "line " + std::to_string(i + 1) + ": " + std::move(done).error();
      return;
    }
    if (i > stretch.first_line) stretch.json.push_back(',');
    if (form == AnswerForm::Pairs) {
      append_json_line(stretch.json, text, tokens, theme);
    } else {
      append_span_line(stretch.json, text, tokens);
    }
    if (i < keep_lines) stretch.kept.push_back(tokens);
  }
}

}  // namespace

Result<JsonLines, std::string> highlight_json(std::string_view text, const Syntax& syntax, const Theme& theme,
                                              std::size_t keep_lines, std::size_t stretches, AnswerForm form) {
  const std::vector<std::string_view> lines = split_lines(text);
  JsonLines answer;
  if (lines.empty()) {
    answer.json = answer_opening(form, theme);
    answer.json += answer_closing(form);
    return answer;
  }
  if (stretches == 0) {
    stretches = lines.size() / kMinLinesPerStretch;
    if (stretches > 1) stretches = std::min(stretches, WorkerPool::shared().size() + 1);
  }
  stretches = std::clamp<std::size_t>(stretches, 1, lines.size());

  std::vector<Stretch> parts(stretches);
  for (std::size_t k = 0; k < stretches; ++k) {
    parts[k].first_line = lines.size() * k / stretches;
    parts[k].end_line = lines.size() * (k + 1) / stretches;
    parts[k].state = std::make_unique<HighlightState>(syntax, theme);
  }
  if (stretches == 1) {
    run(parts[0], *parts[0].state, text, lines, theme, keep_lines, form);
  } else {
    std::vector<std::function<void()>> tasks;
    for (std::size_t k = 0; k < stretches; ++k) {
      tasks.emplace_back([&, k] { run(parts[k], *parts[k].state, text, lines, theme, keep_lines, form); });
    }
    WorkerPool::shared().run_all(tasks);
  }

  // Accept each stretch only if it started from the state its predecessor really ended in.
  const HighlightState initial(syntax, theme);
  for (std::size_t k = 0; k < stretches; ++k) {
    if (k > 0 && !parts[k - 1].state->carries_same_as(initial)) {
      run(parts[k], *parts[k - 1].state, text, lines, theme, keep_lines, form);
      std::swap(parts[k].state, parts[k - 1].state);
    }
    if (parts[k].error) return Err{std::move(*parts[k].error)};
  }

  // The brackets and commas join the stretches; the first stretch's buffer becomes the answer,
  // so that a text coloured in one stretch is never copied.
  std::size_t size = 2;
  for (const Stretch& part : parts) size += part.json.size() + 1;
  std::string& json = parts[0].json;
  if (json.capacity() < size) reserve_large(json, size);
  for (std::size_t k = 1; k < stretches; ++k) {
    json.push_back(',');
    json += parts[k].json;
    std::string().swap(parts[k].json);
  }
  json += answer_closing(form);
  answer.json = std::move(json);
  for (Stretch& part : parts) {
    for (auto& tokens : part.kept) answer.first_lines.push_back(std::move(tokens));
  }
  return answer;
}

}  // namespace zarvel::highlight
