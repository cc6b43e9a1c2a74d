#pragma once
// The document model of a parsed feature file: plain data. A parsed file's texts and lists live
// in its own memory (model_memory.hpp): copy, rather than move, a part that must outlive the file.
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include "zarvel/fea/model_memory.hpp"

namespace zarvel::fea {

// One glyph position of a context: always exactly one glyph reference text.
using GlyphList = List<Text>;

struct Anchor {
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool operator==(const Anchor&) const = default;
};

struct ValueRecord {
  std::int32_t x_placement = 0;
  std::int32_t y_placement = 0;
  std::int32_t x_advance = 0;
  std::int32_t y_advance = 0;
  bool operator==(const ValueRecord&) const = default;
};

struct LanguageSystem {
  Text script;
  Text language;
  bool operator==(const LanguageSystem&) const = default;
};

struct GlyphClassDef {
  Text name;
  List<Text> glyphs;
  bool operator==(const GlyphClassDef&) const = default;
};

struct MarkClassDef {
  List<Text> glyphs;
  Text class_name;
  Anchor anchor;
  bool operator==(const MarkClassDef&) const = default;
};

// LookupFlagValue: Flags (the list as written) or Value (the numeric form).
struct LookupFlagFlags {
  Text text;
  bool operator==(const LookupFlagFlags&) const = default;
};
struct LookupFlagNumber {
  std::int32_t value = 0;
  bool operator==(const LookupFlagNumber&) const = default;
};
using LookupFlagValue = std::variant<LookupFlagFlags, LookupFlagNumber>;

// ContextAction: ByGlyphs (replacement) or ByLookups (one lookup name per marked glyph).
struct ByGlyphs {
  List<Text> glyphs;
  bool operator==(const ByGlyphs&) const = default;
};
struct ByLookups {
  List<Text> lookups;
  bool operator==(const ByLookups&) const = default;
};
using ContextAction = std::variant<ByGlyphs, ByLookups>;

// ContextItemAction: Lookup (a lookup name) or Value (a value record).
struct ItemLookup {
  Text name;
  bool operator==(const ItemLookup&) const = default;
};
using ContextItemAction = std::variant<ItemLookup, ValueRecord>;

struct ContextItem {
  List<Text> glyphs;  // always exactly one
  ContextItemAction action;
  bool operator==(const ContextItem&) const = default;
};

// Statement alternatives. Kind numbers are part of the interface (3 is never used).
struct ContextSubstitution {  // kind 0 (ByGlyphs) or 1 (ByLookups)
  ContextAction action;
  List<GlyphList> backtrack;
  List<GlyphList> input;
  List<GlyphList> lookahead;
  bool operator==(const ContextSubstitution&) const = default;
};
struct SimpleSubstitution {  // kind 2
  List<Text> input;
  List<Text> replacement;
  bool operator==(const SimpleSubstitution&) const = default;
};
struct ContextPosition {  // kind 4
  List<GlyphList> backtrack;
  List<ContextItem> input;
  List<GlyphList> lookahead;
  bool operator==(const ContextPosition&) const = default;
};
struct Ignore {  // kind 5
  List<GlyphList> backtrack;
  List<GlyphList> input;
  List<GlyphList> lookahead;
  bool is_position = false;
  bool operator==(const Ignore&) const = default;
};
struct SimplePosition {  // kind 6
  List<Text> glyphs;
  List<ValueRecord> values;
  bool operator==(const SimplePosition&) const = default;
};
struct LookupReference {  // kind 7
  Text name;
  bool operator==(const LookupReference&) const = default;
};
struct MarkClass {  // kind 8
  MarkClassDef def;
  bool operator==(const MarkClass&) const = default;
};
struct CursivePosition {  // kind 9
  Text glyph;  // the glyph reference exactly as written
  Anchor entry;
  Anchor exit;
  bool operator==(const CursivePosition&) const = default;
};
struct MarkToBase {  // kind 10
  Text base;
  List<std::pair<Anchor, Text>> marks;
  bool operator==(const MarkToBase&) const = default;
};
struct MarkToMark {  // kind 11
  Text base_mark;
  List<std::pair<Anchor, Text>> marks;
  bool operator==(const MarkToMark&) const = default;
};
struct LookupFlag {  // kind 12
  LookupFlagValue value;
  bool operator==(const LookupFlag&) const = default;
};
struct Script {  // kind 13
  Text tag;
  bool operator==(const Script&) const = default;
};
struct Language {  // kind 14
  Text tag;
  bool operator==(const Language&) const = default;
};

// The rarer, larger alternatives are held out of line (in the file's memory, like its lists), so
// that a statement takes 64 bytes instead of the 112 of the largest.
template <class T>
inline constexpr bool kHeldApart = std::is_same_v<T, ContextSubstitution> || std::is_same_v<T, ContextPosition> ||
                                   std::is_same_v<T, Ignore> || std::is_same_v<T, MarkClass>;

class Statement {
 public:
  template <class T>
  using Stored = std::conditional_t<kHeldApart<T>, Apart<T>, T>;
  using Variant = std::variant<Stored<ContextSubstitution>, SimpleSubstitution, Stored<ContextPosition>,
                               Stored<Ignore>, SimplePosition, LookupReference, Stored<MarkClass>, CursivePosition,
                               MarkToBase, MarkToMark, LookupFlag, Script, Language>;

  template <class T>
  Statement(T alternative) : value_(Stored<T>(std::move(alternative))) {}  // NOLINT(google-explicit-constructor)

  // The kind number: 0 to 14, never 3.
  [[nodiscard]] int kind() const noexcept {
    switch (value_.index()) {
      case 0: return std::holds_alternative<ByGlyphs>(std::get<0>(value_).get().action) ? 0 : 1;
      case 1: return 2;
      case 2: return 4;
      case 3: return 5;
      case 4: return 6;
      case 5: return 7;
      case 6: return 8;
      case 7: return 9;
      case 8: return 10;
      case 9: return 11;
      case 10: return 12;
      case 11: return 13;
      default: return 14;
    }
  }

  template <class T>
  [[nodiscard]] const T* get_if() const noexcept {
    const auto* stored = std::get_if<Stored<T>>(&value_);
    if constexpr (kHeldApart<T>) {
      return stored == nullptr ? nullptr : &stored->get();
    } else {
      return stored;
    }
  }
  template <class T>
  [[nodiscard]] bool is() const noexcept { return std::holds_alternative<Stored<T>>(value_); }
  // The alternatives as stored: the held-apart ones are reached through get().
  [[nodiscard]] const Variant& variant() const noexcept { return value_; }

  bool operator==(const Statement&) const = default;

 private:
  Variant value_;
};

static_assert(sizeof(Statement) <= 64, "a statement's inline alternatives stay small");

struct LookupBlock {
  Text name;
  List<Statement> statements;
  bool operator==(const LookupBlock&) const = default;
};

struct FeatureBlock {
  Text tag;
  List<Statement> statements;
  bool operator==(const FeatureBlock&) const = default;
};

struct FeaFile {
  HoldingList<LanguageSystem> language_systems;  // also holds the memory of all five lists
  List<GlyphClassDef> glyph_classes;
  List<MarkClassDef> mark_classes;
  List<LookupBlock> lookups;
  List<FeatureBlock> features;
  bool operator==(const FeaFile&) const = default;
};

}  // namespace zarvel::fea
