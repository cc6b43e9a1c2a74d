/*
 * Turns the match of one statement inside a lookup or feature block into a model Statement, and
 * parses the anchors, value records, glyph references and mark classes that the top-level document
 * build also uses. build_statement picks a builder from the statement's first child, and the
 * substitution and position builders then switch again on their form. Every glyph reference goes
 * through glyph_text, which unwraps wrapper rules and rebuilds inline classes. The context forms
 * share place_context, which puts unmarked glyphs on the backtrack or lookahead side of the marked
 * items. The first error stops the build and is returned as a parse CoreError, while statements
 * that have no model form give an empty optional.
 */
#include "zarvel/fea/statement_builder.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "decimal.hpp"
#include "statement_build.hpp"
#include "zarvel/fea/text_position.hpp"

namespace zarvel::fea {

namespace {

Err<CoreError> fail(std::string text) { return Err(CoreError::parse(std::move(text))); }

std::string where(const RuleMatch& match) {
  const LineColumn lc = line_column(match.source(), match.start());
  return "line " + std::to_string(lc.line) + ", col " + std::to_string(lc.column);
}

// Counts index down while walking the children in order: index 2 is tested as 2, then 1, then 0,
// so the third child is returned, and a match with fewer children gives nullopt.
std::optional<RuleMatch> nth_child(const RuleMatch& match, std::size_t index) {
  for (RuleMatch child : match.children()) {
    if (index-- == 0) return child;
  }
  return std::nullopt;
}

std::optional<RuleMatch> first_child(const RuleMatch& match) { return nth_child(match, 0); }

// Declared ahead because glyph_text and item_glyph call each other when they unwrap glyph_ref and
// glyph_unmarked matches.
Result<Text, CoreError> glyph_text(const RuleMatch& match);

// The glyph of an item whose first child is a glyph reference (glyph_unmarked, glyph_marked, ...).
Result<Text, CoreError> item_glyph(const RuleMatch& item) {
  const auto glyph = first_child(item);
  // An item with no children fails instead of giving an empty glyph.
  if (!glyph) return fail("Empty glyph ref");
  return glyph_text(*glyph);
}

// Backtrack, marked input and lookahead of a context form. `on_marked` handles a marked item
// and answers false when the child is not one (it is then skipped); errors stop the walk.
struct ContextParts {
  // Unmarked glyphs that come before the first marked item, in source order, each held as a
  // one-glyph list.
  List<GlyphList> backtrack;
  // Unmarked glyphs after any marked item, including one that sits between two marked items.
  List<GlyphList> lookahead;
};

// Once on_marked has answered true, every later unmarked glyph goes to lookahead. For children
// unmarked x, marked a, unmarked y, the result is x in backtrack, a handled by the callback, and y
// in lookahead.
template <class OnMarked>
Result<ContextParts, CoreError> place_context(const RuleMatch& form, OnMarked&& on_marked) {
  ContextParts parts;
  bool marked_seen = false;
  for (RuleMatch child : form.children()) {
    if (child.rule() == Rule::glyph_unmarked) {
      auto glyph = item_glyph(child);
      if (!glyph) return Err(std::move(glyph).error());
      (marked_seen ? parts.lookahead : parts.backtrack).push_back({std::move(glyph).value()});
      continue;
    }
    // Every child that is not unmarked reaches the callback, so it can also collect things such as
    // replacement glyphs while it answers false.
    auto handled = on_marked(child);
    if (!handled) return Err(std::move(handled).error());
    if (handled.value()) marked_seen = true;
  }
  return parts;
}

// The first identifier after the glyph of a marked_lookup_ref.
std::optional<Text> marked_lookup_name(const RuleMatch& item) {
  // The first child is skipped by position, so the glyph is never taken as the name, whatever rule
  // it matched.
  bool first = true;
  for (RuleMatch child : item.children()) {
    if (!first && child.rule() == Rule::identifier) return Text(child.text());
    first = false;
  }
  return std::nullopt;
}

// Wraps a built value as a present statement. The empty optional means a statement that has no
// model form.
Result<std::optional<Statement>, CoreError> statement(Statement value) {
  return std::optional<Statement>(std::move(value));
}

// `ignore sub` and `ignore pos` differ only in the flag.
Result<std::optional<Statement>, CoreError> build_ignore(const RuleMatch& form, bool is_position) {
  Ignore ignore;
  auto parts = place_context(form, [&](const RuleMatch& child) -> Result<bool, CoreError> {
    // Only glyph_marked items form the input. Any other child is passed over and does not move
    // later glyphs into lookahead.
    if (child.rule() != Rule::glyph_marked) return false;
    auto glyph = item_glyph(child);
    if (!glyph) return Err(std::move(glyph).error());
    ignore.input.push_back({std::move(glyph).value()});
    return true;
  });
  if (!parts) return Err(std::move(parts).error());
  ignore.backtrack = std::move(parts->backtrack);
  ignore.lookahead = std::move(parts->lookahead);
  ignore.is_position = is_position;
  return statement(std::move(ignore));
}

Result<std::optional<Statement>, CoreError> build_substitution(const RuleMatch& match, TraceSink& trace) {
  const auto form = first_child(match);
  if (!form) return fail("Empty substitution");
  // The trace hears about every substitution form, including an unknown one that then fails below.
  trace.substitution(form->rule(), form->text());

  switch (form->rule()) {
    case Rule::sub_simple: {
      SimpleSubstitution sub;
      sub.input.reserve(count_children(*form, Rule::glyph_unmarked));
      // The glyph_ref count includes any refs before by, which the loop does not take, so this
      // reservation is an upper bound.
      sub.replacement.reserve(count_children(*form, Rule::glyph_ref));
      // Unmarked glyphs go to input wherever they sit, and glyph_ref children count as replacement
      // only after by_kw. For children unmarked f, unmarked i, by_kw and glyph_ref f_i, input is
      // [f, i] and replacement is [f_i].
      bool after_by = false;
      for (RuleMatch child : form->children()) {
        if (child.rule() == Rule::by_kw) {
          after_by = true;
        } else if (child.rule() == Rule::glyph_unmarked || (after_by && child.rule() == Rule::glyph_ref)) {
          auto glyph = glyph_text(child);
          if (!glyph) return Err(std::move(glyph).error());
          (child.rule() == Rule::glyph_unmarked ? sub.input : sub.replacement).push_back(std::move(glyph).value());
        }
      }
      return statement(std::move(sub));
    }
    case Rule::sub_ignore:
      return build_ignore(*form, false);
    case Rule::sub_lookup_context: {
      ContextSubstitution sub;
      ByLookups lookups;
      // Each marked_lookup_ref adds one input glyph and one lookup name together, so input and
      // lookups stay the same length, with the names in input order.
      auto parts = place_context(*form, [&](const RuleMatch& child) -> Result<bool, CoreError> {
        if (child.rule() != Rule::marked_lookup_ref) return false;
        auto name = marked_lookup_name(child);
        // The name is checked before the glyph, so a ref that lacks both reports the missing name.
        if (!name) return fail("Missing lookup name");
        auto glyph = item_glyph(child);
        if (!glyph) return Err(std::move(glyph).error());
        sub.input.push_back({std::move(glyph).value()});
        lookups.lookups.push_back(std::move(*name));
        return true;
      });
      if (!parts) return Err(std::move(parts).error());
      sub.backtrack = std::move(parts->backtrack);
      sub.lookahead = std::move(parts->lookahead);
      sub.action = std::move(lookups);
      return statement(std::move(sub));
    }
    case Rule::sub_inline_context: {
      ContextSubstitution sub;
      ByGlyphs replacement;
      auto parts = place_context(*form, [&](const RuleMatch& child) -> Result<bool, CoreError> {
        // Replacement refs answer false, so collecting them never marks a glyph as seen. Only a
        // glyph_marked item moves the later unmarked glyphs to lookahead.
        if (child.rule() == Rule::glyph_ref) {
          auto glyph = glyph_text(child);
          if (!glyph) return Err(std::move(glyph).error());
          replacement.glyphs.push_back(std::move(glyph).value());
          return false;
        }
        if (child.rule() != Rule::glyph_marked) return false;
        auto glyph = item_glyph(child);
        if (!glyph) return Err(std::move(glyph).error());
        sub.input.push_back({std::move(glyph).value()});
        return true;
      });
      if (!parts) return Err(std::move(parts).error());
      sub.backtrack = std::move(parts->backtrack);
      sub.lookahead = std::move(parts->lookahead);
      sub.action = std::move(replacement);
      return statement(std::move(sub));
    }
    default:
      return fail("Unknown substitution type: " + std::string(rule_name(form->rule())));
  }
}

// Mark-to-base and mark-to-mark: a base glyph, then pairs of anchor and mark class name.
Result<std::pair<Text, List<std::pair<Anchor, Text>>>, CoreError> build_mark_attachment(
    const RuleMatch& form, const char* missing_base, const char* missing_class) {
  const auto children = form.children();
  // The first child is always read as the base, whatever its rule, and glyph_text rejects a rule
  // it does not handle.
  if (children.empty()) return fail(missing_base);
  auto it = children.begin();
  auto base = glyph_text(*it);
  if (!base) return Err(std::move(base).error());
  List<std::pair<Anchor, Text>> marks;
  marks.reserve(count_children(form, Rule::anchor));
  // Each anchor takes the very next child as its mark class name, whatever that child's rule, and
  // non-anchor children between pairs are skipped. Base, anchor, @TOP, anchor, @BOTTOM gives two
  // pairs, while a trailing anchor fails with missing_class.
  for (++it; it != children.end(); ++it) {
    if ((*it).rule() != Rule::anchor) continue;
    auto anchor = parse_anchor(*it);
    if (!anchor) return Err(std::move(anchor).error());
    if (++it == children.end()) return fail(missing_class);
    marks.emplace_back(anchor.value(), Text((*it).text()));
  }
  return std::make_pair(std::move(base).value(), std::move(marks));
}

Result<std::optional<Statement>, CoreError> build_position(const RuleMatch& match) {
  const auto form = first_child(match);
  if (!form) return fail("Empty position");

  switch (form->rule()) {
    case Rule::pos_basic: {
      SimplePosition pos;
      // Glyphs and values are gathered into separate lists in source order.
      pos.glyphs.reserve(count_children(*form, Rule::glyph_unmarked));
      for (RuleMatch child : form->children()) {
        if (child.rule() == Rule::glyph_unmarked) {
          auto glyph = glyph_text(child);
          if (!glyph) return Err(std::move(glyph).error());
          pos.glyphs.push_back(std::move(glyph).value());
        } else if (child.rule() == Rule::integer) {
          ValueRecord value;
          // A bare integer becomes a record with only x_advance set: a child with text -50 gives
          // x_advance -50. Text that read_decimal rejects gives 0 instead of an error.
          value.x_advance = read_decimal<std::int32_t>(child.text()).value_or(0);
          pos.values.push_back(value);
        } else if (child.rule() == Rule::value_record) {
          pos.values.push_back(parse_value_record(child));
        }
      }
      return statement(std::move(pos));
    }
    case Rule::pos_ignore:
      return build_ignore(*form, true);
    case Rule::pos_lookup_context:
    case Rule::pos_inline_context: {
      const bool by_lookup = form->rule() == Rule::pos_lookup_context;
      ContextPosition pos;
      auto parts = place_context(*form, [&](const RuleMatch& child) -> Result<bool, CoreError> {
        // Both forms share one walker, and by_lookup picks which kind of marked item counts. A
        // marked item of the other kind is skipped like any other child.
        if (by_lookup && child.rule() == Rule::marked_lookup_ref) {
          auto name = marked_lookup_name(child);
          if (!name) return fail("Missing lookup name in pos");
          auto glyph = item_glyph(child);
          if (!glyph) return Err(std::move(glyph).error());
          pos.input.push_back({{std::move(glyph).value()}, ItemLookup{std::move(*name)}});
          return true;
        }
        if (!by_lookup && child.rule() == Rule::marked_value_pair) {
          auto glyph = item_glyph(child);
          if (!glyph) return Err(std::move(glyph).error());
          // The second child, if there is one, is read as the value record, and without it the
          // input item gets a default ValueRecord.
          const auto record = nth_child(child, 1);
          const ValueRecord value = record ? parse_value_record(*record) : ValueRecord{};
          pos.input.push_back({{std::move(glyph).value()}, value});
          return true;
        }
        return false;
      });
      if (!parts) return Err(std::move(parts).error());
      pos.backtrack = std::move(parts->backtrack);
      pos.lookahead = std::move(parts->lookahead);
      return statement(std::move(pos));
    }
    case Rule::pos_cursive: {
      // The children are taken strictly by position: the glyph, the entry anchor, then the exit
      // anchor. The glyph keeps its raw source text and does not go through glyph_text.
      const auto glyph = nth_child(*form, 0);
      if (!glyph) return fail("Missing glyph in cursive pos");
      CursivePosition pos;
      pos.glyph = Text(glyph->text());
      const auto entry_match = nth_child(*form, 1);
      if (!entry_match) return fail("Missing entry anchor");
      auto entry = parse_anchor(*entry_match);
      if (!entry) return Err(std::move(entry).error());
      const auto exit_match = nth_child(*form, 2);
      if (!exit_match) return fail("Missing exit anchor");
      auto exit = parse_anchor(*exit_match);
      if (!exit) return Err(std::move(exit).error());
      pos.entry = entry.value();
      pos.exit = exit.value();
      return statement(std::move(pos));
    }
    case Rule::pos_mark_to_base: {
      // Mark-to-base and mark-to-mark differ only in their failure messages and in the model type
      // they fill.
      auto parts = build_mark_attachment(*form, "Missing base glyph", "Missing mark class");
      if (!parts) return Err(std::move(parts).error());
      return statement(MarkToBase{std::move(parts->first), std::move(parts->second)});
    }
    case Rule::pos_mark_to_mark: {
      auto parts = build_mark_attachment(*form, "Missing base mark glyph", "Missing mark class in pos mark");
      if (!parts) return Err(std::move(parts).error());
      return statement(MarkToMark{std::move(parts->first), std::move(parts->second)});
    }
    default:
      return fail("Unknown position type: " + std::string(rule_name(form->rule())));
  }
}

// Glyph names, class names and CIDs are their own source text, the wrapper rules unwrap through
// item_glyph to their first child, and an inline class is rebuilt from its items.
Result<Text, CoreError> glyph_text(const RuleMatch& match) {
  switch (match.rule()) {
    case Rule::glyph_name:
    case Rule::class_name:
    case Rule::cid:
      return Text(match.text());
    case Rule::inline_class: {
      // Joined first, so that the model takes the class's text in one piece.
      std::string text;
      text.reserve(match.text().size());  // the items with single spaces never take more
      text += '[';
      bool first = true;
      // Each item goes through this same function and the items are joined with single spaces, so
      // a class with no items becomes "[]".
      for (RuleMatch child : match.children()) {
        auto item = glyph_text(child);
        // The first item that fails ends the whole reference with that item's error.
        if (!item) return item;
        if (!first) text += ' ';
        text += item.value().view();
        first = false;
      }
      text += ']';
      return Text(std::string_view(text));
    }
    case Rule::glyph_ref:
    case Rule::glyph_unmarked:
      return item_glyph(match);
    default:
      return fail("Expected glyph_ref or glyph_ref_unmarked, got " + std::string(rule_name(match.rule())));
  }
}

}  // namespace

// The exported form of glyph_text, returning the result as an owned std::string.
Result<std::string, CoreError> parse_glyph_ref(const RuleMatch& match) {
  auto glyph = glyph_text(match);
  if (!glyph) return Err(std::move(glyph).error());
  return std::string(glyph.value());
}

// Takes the first two integer children as X and Y and ignores any later ones. Each is read as
// int16 by read_decimal, and a rejection is reported at that child's own position.
Result<Anchor, CoreError> parse_anchor(const RuleMatch& match) {
  std::optional<RuleMatch> x;
  std::optional<RuleMatch> y;
  for (RuleMatch child : match.children()) {
    if (child.rule() != Rule::integer) continue;
    if (!x) {
      x = child;
    } else {
      y = child;
      break;
    }
  }
  if (!x) return fail("Missing X coordinate in anchor at " + where(match));
  const auto x_value = read_decimal<std::int16_t>(x->text());
  // X is validated before Y's presence is checked, so a bad X is reported even when Y is also
  // absent.
  if (!x_value) return fail("Invalid X coordinate '" + std::string(x->text()) + "' at " + where(*x));
  if (!y) return fail("Missing Y coordinate in anchor at " + where(match));
  const auto y_value = read_decimal<std::int16_t>(y->text());
  if (!y_value) return fail("Invalid Y coordinate '" + std::string(y->text()) + "' at " + where(*y));
  return Anchor{*x_value, *y_value};
}

// Fills up to four numbers in order from the integer children and stops after four, mapping them
// onto the record's first four fields. Unfilled numbers stay zero, so a single integer 20 gives
// {20, 0, 0, 0}.
ValueRecord parse_value_record(const RuleMatch& match) {
  std::int32_t numbers[4] = {0, 0, 0, 0};
  std::size_t count = 0;
  for (RuleMatch child : match.children()) {
    // Integers that read_decimal rejects are passed over without taking a slot.
    if (count == 4) break;
    if (child.rule() != Rule::integer) continue;
    if (const auto value = read_decimal<std::int32_t>(child.text())) numbers[count++] = *value;
  }
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

// Children may come in any order. Glyphs from every inline_class are appended, a later anchor
// replaces an earlier one, and a missing class name leaves class_name at its default while a
// missing anchor fails.
Result<MarkClassDef, CoreError> parse_mark_class_def(const RuleMatch& match) {
  MarkClassDef def;
  std::optional<Anchor> anchor;
  for (RuleMatch child : match.children()) {
    if (child.rule() == Rule::inline_class) {
      // Growing by this class's item count gives one reallocation per class at most.
      def.glyphs.reserve(def.glyphs.size() + child.children().size());
      for (RuleMatch item : child.children()) {
        auto glyph = glyph_text(item);
        if (!glyph) return Err(std::move(glyph).error());
        def.glyphs.push_back(std::move(glyph).value());
      }
    } else if (child.rule() == Rule::anchor) {
      auto parsed = parse_anchor(child);
      if (!parsed) return Err(std::move(parsed).error());
      anchor = parsed.value();
    } else if (child.rule() == Rule::class_name) {
      def.class_name = Text(child.text());
    }
  }
  if (!anchor) return fail("Missing anchor in mark class");
  def.anchor = *anchor;
  return def;
}

// The exported entry, which wraps the writer in a fresh TraceSink for this one statement.
Result<std::optional<Statement>, CoreError> parse_statement(const RuleMatch& match, const TraceWriter& trace) {
  TraceSink sink(trace);
  return build_statement(match, sink);
}

// Dispatches on the statement's first child. Kinds with no model form, such as anchor definitions,
// give an empty optional instead of an error.
Result<std::optional<Statement>, CoreError> build_statement(const RuleMatch& match, TraceSink& trace) {
  const auto proper = first_child(match);
  if (!proper) return fail("Empty statement");
  // A script or language statement without a child gets an empty tag instead of failing.
  const auto tag_of = [](const RuleMatch& m) {
    const auto child = first_child(m);
    return child ? Text(child->text()) : Text();
  };

  switch (proper->rule()) {
    case Rule::script_stmt:
      return statement(Script{tag_of(*proper)});
    case Rule::language_stmt:
      return statement(Language{tag_of(*proper)});
    case Rule::lookupflag_stmt: {
      const auto value = first_child(*proper);
      if (value && value->rule() == Rule::integer) {
        const auto number = read_decimal<std::int32_t>(value->text());
        if (!number) return fail("Invalid lookupflag value '" + std::string(value->text()) + "' at " + where(*value));
        return statement(LookupFlag{LookupFlagNumber{*number}});
      }
      if (value && value->rule() == Rule::lookup_flag_list) {
        // The flag list is kept as its raw source text and is not split into flags here.
        return statement(LookupFlag{LookupFlagFlags{Text(value->text())}});
      }
      // A lookupflag whose value is neither an integer nor a flag list is dropped without error.
      return std::optional<Statement>();
    }
    case Rule::mark_class_def: {
      auto def = parse_mark_class_def(*proper);
      if (!def) return Err(std::move(def).error());
      return statement(MarkClass{std::move(def).value()});
    }
    case Rule::lookup_ref: {
      const auto name = first_child(*proper);
      if (!name) return fail("Missing lookup name");
      return statement(LookupReference{Text(name->text())});
    }
    case Rule::substitution:
      return build_substitution(*proper, trace);
    case Rule::position:
      return build_position(*proper);
    default:
      return std::optional<Statement>();
  }
}

}  // namespace zarvel::fea
