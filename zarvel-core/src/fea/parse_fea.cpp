#include "zarvel/fea/parse_fea.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "grammar_stream.hpp"
#include "statement_build.hpp"
#include "trace_sink.hpp"
#include "zarvel/fea/statement_builder.hpp"

namespace zarvel::fea {

namespace {

Err<CoreError> fail(std::string text) { return Err(CoreError::parse(std::move(text))); }

// The statements of a lookup or feature block, after its opening name or tag.
Result<List<Statement>, CoreError> block_statements(const RuleMatch& block, TraceSink& trace) {
  List<Statement> statements;
  statements.reserve(count_children(block, Rule::inner_statement));
  bool first = true;
  for (RuleMatch child : block.children()) {
    if (first) {
      first = false;
      continue;
    }
    if (child.rule() != Rule::inner_statement) continue;
    auto built = build_statement(child, trace);
    if (!built) return Err(std::move(built).error());
    if (built.value()) statements.push_back(std::move(*built.value()));
  }
  return statements;
}

std::optional<Text> child_text(const RuleMatch& match, std::size_t index) {
  std::size_t i = 0;
  for (RuleMatch child : match.children()) {
    if (i++ == index) return Text(child.text());
  }
  return std::nullopt;
}

Result<bool, CoreError> add_statement(FeaFile& fea, const RuleMatch& statement, TraceSink& trace) {
  const auto children = statement.children();
  if (children.empty()) return fail("Empty statement");
  const RuleMatch proper = *children.begin();
  switch (proper.rule()) {
    case Rule::languagesystem: {
      auto script = child_text(proper, 0);
      if (!script) return fail("Missing script");
      auto language = child_text(proper, 1);
      if (!language) return fail("Missing language");
      fea.language_systems.push_back({std::move(*script), std::move(*language)});
      return true;
    }
    case Rule::glyph_class_def: {
      GlyphClassDef def;
      def.glyphs.reserve(count_children(proper, Rule::glyph_name));
      bool first = true;
      for (RuleMatch child : proper.children()) {
        if (first) {
          def.name = Text(child.text());
          first = false;
        } else if (child.rule() == Rule::glyph_name) {
          def.glyphs.emplace_back(child.text());
        }
      }
      if (first) return fail("Missing class name");
      fea.glyph_classes.push_back(std::move(def));
      return true;
    }
    case Rule::mark_class_def: {
      auto def = parse_mark_class_def(proper);
      if (!def) return Err(std::move(def).error());
      fea.mark_classes.push_back(std::move(def).value());
      return true;
    }
    case Rule::lookup_block:
    case Rule::feature_block: {
      const bool lookup = proper.rule() == Rule::lookup_block;
      auto name = child_text(proper, 0);
      if (!name) return fail(lookup ? "Missing lookup name" : "Missing feature tag");
      auto statements = block_statements(proper, trace);
      if (!statements) return Err(std::move(statements).error());
      if (lookup) {
        fea.lookups.push_back({std::move(*name), std::move(statements).value()});
      } else {
        fea.features.push_back({std::move(*name), std::move(statements).value()});
      }
      return true;
    }
    default:
      return false;  // anchor definitions and tables leave no trace
  }
}

// Builds the document from the top-level statements as the grammar yields them; after the
// first failure it only lets the run finish. The trace lines wait for the end of the run, since a
// text with a syntax error anywhere writes none.
class DocumentBuilder final : public TopLevelSink {
 public:
  DocumentBuilder(std::string_view text, const TraceWriter& trace) : trace_(trace, text) {}

  void statement(const RuleMatch& match) override {
    if (error_) return;
    auto added = add_statement(fea_, match, trace_);
    if (!added) error_ = std::move(added).error();
  }
  Result<FeaFile, CoreError> finish() {
    trace_.flush();
    if (error_) return Err(std::move(*error_));
    return std::move(fea_);
  }
  void abandon() { trace_.discard(); }

 private:
  FeaFile fea_;
  TraceSink trace_;
  std::optional<CoreError> error_;
};

}  // namespace

// One grammar run builds the document statement by statement, so that no more than one
// statement's match tree is ever held. Only a text that does not match runs the grammar again,
// keeping the record of failures that the syntax error reports.
Result<FeaFile, CoreError> parse_fea(std::string_view text, const TraceWriter& trace) {
  // Match offsets are 32-bit.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return fail("Feature text too large (4 GiB or more)");
  {
    // The model takes about three times the text, so the first block takes three and a half; more
    // only means another block. A short text's model fits in the heap's warm pages.
    constexpr std::size_t kOwnMemoryFrom = std::size_t{64} << 10U;
    auto memory = text.size() >= kOwnMemoryFrom ? std::make_unique<ModelMemory>(text.size() / 2 * 7) : nullptr;
    std::optional<ModelMemory::Use> use;
    if (memory) use.emplace(*memory);
    DocumentBuilder builder(text, trace);
    if (stream_file(text, builder)) {
      auto fea = builder.finish();
      if (fea) fea->language_systems.hold(std::move(memory));
      return fea;
    }
    builder.abandon();
  }
  auto error = check_file(text);
  return fail(error ? std::move(error->text) : SyntaxError::make(text, 0, {}, {}).text);
}

}  // namespace zarvel::fea
