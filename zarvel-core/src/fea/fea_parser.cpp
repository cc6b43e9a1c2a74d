/*
 * Parses feature-file text by recursive descent against a fixed grammar, yielding a ParseTree of
 * rule matches, a stream of top-level statements, or a syntax error. Engine holds the text, the
 * current position and a few mode flags: inside a token or not, the kind of lookahead, whether to
 * build nodes, and whether to record failures. Every grammar rule is a method that goes through
 * rule() or rule_from(), which open and close nodes on the shared tree and rewind the position
 * when the rule fails. Failures are kept only at the farthest position reached, as lists of
 * expected and unexpected rules, which check_file and FeaParser::parse hand to SyntaxError::make.
 * stream_file runs the same grammar with a sink that receives each top-level statement and then
 * drops its nodes, and it records nothing.
 */
#include "zarvel/fea/fea_parser.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "grammar_stream.hpp"
#include "zarvel/fea/text_position.hpp"

namespace zarvel::fea {

namespace {

// These are ASCII-only tests. Bytes of multibyte UTF-8 characters fail all three, so such
// characters never start or continue a name.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alnum(char c) { return is_letter(c) || is_digit(c); }

// Runs the grammar by recursive descent. Every rule goes through `rule()`, which builds the
// match node and keeps the farthest-failure record that the syntax error reports.
class Engine {
 public:
  // `emit`: build match nodes. `sink`: receives each top-level statement, whose nodes are then
  // dropped; a run with a sink records no failures (a failing text is run again without one).
  Engine(std::string_view text, ParseTree& tree, bool emit = true, TopLevelSink* sink = nullptr)
      : text_(text),
        s_(text.data()),
        n_(static_cast<std::uint32_t>(text.size())),
        tree_(tree),
        emit_(emit),
        sink_(sink),
        record_(sink == nullptr) {}

  // Tries the entry rule at position 0 and reports whether it matched. Only Rule::file demands
  // that the whole text is consumed, so any other entry succeeds with text left over: integer on
  // "12x" matches "12".
  bool run(Rule entry);
  // The largest start position of a recorded failure. It stays 0 when record_ is false.
  [[nodiscard]] std::uint32_t farthest() const { return far_; }
  [[nodiscard]] const std::vector<Rule>& expected() const { return expected_; }
  [[nodiscard]] const std::vector<Rule>& unexpected() const { return unexpected_; }

 private:
  // Negative means the engine is inside an odd number of not_followed_by calls, Positive an even
  // nonzero number. Nodes are built only under None.
  enum class Look : std::uint8_t { None, Positive, Negative };

  // ---- runtime -------------------------------------------------------------------------

  template <class Body>
  bool rule(Rule id, Body&& body) {
    const std::uint32_t start = pos_;
    // Atomic rules are tokens. Their inner rules neither record failures nor build nodes, so an
    // error names the token, not a part of it.
    const bool tracked = !atomic_ && record_;
    // Nodes are built only outside tokens and lookaheads, so a lookahead that matches leaves
    // nothing in the tree.
    const bool emitted = emit_ && !atomic_ && look_ == Look::None;
    std::size_t expected_mark = 0;
    std::size_t unexpected_mark = 0;
    // Marks are taken only when this rule starts at the current farthest point. Otherwise they
    // stay 0, and if the body pushes far_ up to this start, track() treats everything recorded so
    // far as coming from this rule's inner rules.
    if (tracked && start == far_) {
      expected_mark = expected_.size();
      unexpected_mark = unexpected_.size();
    }
    std::uint32_t node = 0;
    // The node is opened before the body, so nested matches follow it in the tree. On failure,
    // truncating at its index discards it together with whatever the body built.
    if (emitted) node = tree_.open(id, start);
    const bool ok = body();
    if (ok) {
      if (emitted) tree_.close(node, pos_);
      // Under a negative lookahead, a success is what makes the enclosing rule fail, so it is
      // recorded, into unexpected_. A failure there is the wanted outcome and is not recorded.
      if (tracked && look_ == Look::Negative && start >= far_) track(id, start, expected_mark, unexpected_mark);
    } else {
      // Rewinds so the caller's next alternative starts where this one did.
      pos_ = start;
      if (emitted) tree_.truncate(node);
      if (tracked && look_ != Look::Negative && start >= far_) track(id, start, expected_mark, unexpected_mark);
    }
    return ok;
  }

  // For a rule that cannot match unless its first character passes `first`: when it does not,
  // the rule fails before invoking anything, so its own failure is all there is to record.
  // Used only where the full run would record the same (every inner rule fails here too and
  // more than one inner failure would be recorded).
  template <class First, class Body>
  bool rule_from(Rule id, First first, Body&& body) {
    // At the end of the text the first-character test cannot pass, so the rule fails without
    // running its body.
    if (pos_ < n_ && first(s_[pos_])) return rule(id, std::forward<Body>(body));
    // These are the same conditions as a failure inside rule(). The marks equal the current sizes,
    // so track() appends just this rule's id.
    if (record_ && !atomic_ && look_ != Look::Negative && pos_ >= far_) track(id, pos_, expected_.size(), unexpected_.size());
    return false;
  }

  // Keeps only the rules tried where the run got farthest; a rule whose inner rules recorded
  // exactly one entry at its start lets that one stand for it.
  void track(Rule id, std::uint32_t start, std::size_t expected_mark, std::size_t unexpected_mark) {
    // Worked example with far_ at 10, for a rule starting at 10. If its inner rules added only
    // [glyph_name], that entry stays. If they added three entries, the three are replaced by this
    // rule's id. If they added none, its id is appended.
    if (start == far_) {
      const std::size_t before = expected_mark + unexpected_mark;
      const std::size_t now = expected_.size() + unexpected_.size();
      if (now == before + 1) return;
      expected_.resize(std::min(expected_mark, expected_.size()));
      unexpected_.resize(std::min(unexpected_mark, unexpected_.size()));
    } else if (start > far_) {
      expected_.clear();
      unexpected_.clear();
      far_ = start;
    } else {
      // Failures before the farthest point are not reported.
      return;
    }
    (look_ == Look::Negative ? unexpected_ : expected_).push_back(id);
  }

  template <class Body>
  bool atomic(Body&& body) {
    // The flag is saved and restored rather than cleared, so nested atomic sections stay atomic
    // until the outermost one returns.
    const bool saved = atomic_;
    atomic_ = true;
    const bool ok = body();
    atomic_ = saved;
    return ok;
  }

  template <class Body>
  bool not_followed_by(Body&& body) {
    const std::uint32_t saved_pos = pos_;
    const Look saved_look = look_;
    // Each level flips the kind. Inside one negative lookahead a second one is positive, so a
    // match there counts as expected again.
    look_ = saved_look == Look::Negative ? Look::Positive : Look::Negative;
    const bool matched = body();
    look_ = saved_look;
    // Lookahead never consumes: the position is restored whether or not the body matched.
    pos_ = saved_pos;
    return !matched;
  }

  // A group that leaves nothing behind when it fails.
  template <class Body>
  bool group(Body&& body) {
    const std::uint32_t saved_pos = pos_;
    // The node count is taken even when nodes are not emitted; truncation happens only when they
    // are.
    const std::size_t saved_nodes = tree_.nodes().size();
    if (body()) return true;
    pos_ = saved_pos;
    if (emit_) tree_.truncate(saved_nodes);
    return false;
  }

  // A*: greedy; trivia is skipped before each further repetition and given back when it fails.
  template <class Body>
  bool star(Body&& body) {
    // Zero repetitions still succeed, so star never fails.
    if (!body()) return true;
    for (;;) {
      const std::uint32_t saved = pos_;
      skip();
      // A repetition that consumed nothing, trivia included, ends the loop, which keeps an
      // empty-matching body from looping forever. Trivia before a failed repetition is given back,
      // and the caller skips it again itself.
      if (!body() || pos_ == saved) {
        pos_ = saved;
        return true;
      }
    }
  }

  // A+ is A, trivia, A*: that trivia stays consumed even when A* matches nothing.
  template <class Body>
  bool plus(Body&& body) {
    // At least one match is required. The later repetitions are left to star.
    if (!body()) return false;
    skip();
    return star(body);
  }

  template <class Body>
  bool optional(Body&& body) {
    // The body's result is ignored. A failing rule or group has already rewound itself.
    body();
    return true;
  }

  // `skip_trivia`: whitespace and comments, except inside atomic rules.
  void skip() {
    // Inside a token such as an integer or a glyph name, whitespace and '#' end the token instead
    // of being skipped.
    if (atomic_) return;
    while (pos_ < n_) {
      const char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++pos_;
      } else if (c == '#') {
        // A comment runs up to the line feed, which is left in place and consumed as whitespace on
        // the next pass. With no line feed, the comment runs to the end of the text.
        const void* lf = std::memchr(s_ + pos_, '\n', n_ - pos_);
        pos_ = lf == nullptr ? n_ : static_cast<std::uint32_t>(static_cast<const char*>(lf) - s_);
      } else {
        return;
      }
    }
  }

  [[nodiscard]] bool starts_with(std::string_view literal) const {
    // pos_ never exceeds n_, so n_ - pos_ cannot wrap. This is a prefix test: "sub" also matches
    // at the start of "subst".
    return n_ - pos_ >= literal.size() && std::memcmp(s_ + pos_, literal.data(), literal.size()) == 0;
  }
  // Literals are not rules, so they record nothing when they fail; only rules appear in a syntax
  // error.
  bool lit(std::string_view literal) {
    if (!starts_with(literal)) return false;
    pos_ += static_cast<std::uint32_t>(literal.size());
    return true;
  }
  bool lit(char c) {
    if (pos_ >= n_ || s_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  template <class Pred>
  bool one(Pred pred) {
    if (pos_ >= n_ || !pred(s_[pos_])) return false;
    ++pos_;
    return true;
  }
  template <class Pred>
  void many(Pred pred) {
    while (pos_ < n_ && pred(s_[pos_])) ++pos_;
  }
  bool any_char() {
    // char_length gives the byte length of the character at pos_. A length of zero makes this fail
    // without moving.
    const std::size_t length = char_length(text_, pos_);
    pos_ += static_cast<std::uint32_t>(length);
    return length > 0;
  }

  // ---- lexical rules ---------------------------------------------------------------------

  bool eoi() {
    // Succeeds only at the end of the text and consumes nothing.
    return rule(Rule::EOI, [&] { return pos_ == n_; });
  }

  bool integer() {
    // An optional minus, then at least one digit, with nothing between them. "-12" matches, while
    // "- 12" and a lone "-" fail, and the failed attempt rewinds past the minus. The value's range
    // is not checked here.
    return rule_from(Rule::integer, [](char c) { return c == '-' || is_digit(c); }, [&] {
      return atomic([&] {
        lit('-');
        if (!one(is_digit)) return false;
        many(is_digit);
        return true;
      });
    });
  }

  bool identifier() {
    // Dots are allowed after the first character, so "ss01.alt" reads as one identifier.
    return rule_from(Rule::identifier, [](char c) { return is_letter(c) || c == '_'; }, [&] {
      return atomic([&] {
        if (!one([](char c) { return is_letter(c) || c == '_'; })) return false;
        many([](char c) { return is_alnum(c) || c == '_' || c == '.'; });
        return true;
      });
    });
  }

  bool tag() {
    // The body is atomic, so spaces belong to the tag, and at most four characters are taken.
    // "latnx" yields "latn" and leaves "x" for the next rule, while "ab ;" yields the
    // three-character tag "ab ".
    return rule_from(Rule::tag, [](char c) { return is_alnum(c) || c == ' '; }, [&] {
      return atomic([&] {
        int count = 0;
        while (count < 4 && one([](char c) { return is_alnum(c) || c == ' '; })) ++count;
        return count > 0;
      });
    });
  }

  // Whether any keyword begins here. A keyword that extends a shorter one (languagesystem,
  // markClass, anchorDef, lookupflag) can never decide the outcome, so it is not tested.
  [[nodiscard]] bool keyword_here() const {
    // This is a prefix test. At "subway" or "base.alt" a keyword begins, so glyph_name refuses
    // both. An escaped "\sub" passes because the test sees the backslash.
    if (pos_ >= n_) return false;
    switch (s_[pos_]) {
      case 's': return starts_with("sub") || starts_with("script");
      case 'b': return starts_with("by") || starts_with("base");
      case 'p': return starts_with("pos");
      case 'i': return starts_with("ignore") || starts_with("include_dflt");
      case 'l': return starts_with("lookup") || starts_with("language");
      case 'f': return starts_with("feature");
      case 't': return starts_with("table");
      case 'm': return starts_with("mark");
      case 'c': return starts_with("cursive");
      case 'a': return starts_with("anchor");
      case 'R': return starts_with("RightToLeft");
      case 'I': return starts_with("IgnoreBaseGlyphs") || starts_with("IgnoreLigatures") || starts_with("IgnoreMarks");
      case 'U': return starts_with("UseMarkFilteringSet");
      case 'e': return starts_with("exclude_dflt");
      case 'r': return starts_with("required");
      default: return false;
    }
  }

  bool glyph_name() {
    // The keyword test runs before the optional backslash is taken, which lets an escaped name
    // reuse a keyword's spelling. A hyphen is allowed after the first character here, unlike in
    // identifiers.
    return rule_from(Rule::glyph_name, [](char c) { return is_letter(c) || c == '_' || c == '\\'; }, [&] {
      return atomic([&] {
        if (keyword_here()) return false;
        lit('\\');
        if (!one([](char c) { return is_letter(c) || c == '_'; })) return false;
        many([](char c) { return is_alnum(c) || c == '_' || c == '.' || c == '-'; });
        return true;
      });
    });
  }

  bool class_name() {
    // The '@' and the identifier must touch. "@ foo" fails because atomic turns off trivia
    // skipping.
    return rule_from(Rule::class_name, [](char c) { return c == '@'; }, [&] { return atomic([&] { return lit('@') && identifier(); }); });
  }

  bool cid() {
    // A backslash followed by decimal digits, with no letter allowed.
    return rule_from(Rule::cid, [](char c) { return c == '\\'; }, [&] {
      return atomic([&] {
        if (!lit('\\') || !one(is_digit)) return false;
        many(is_digit);
        return true;
      });
    });
  }

  bool glyph_ref() {
    // Order matters at "\12": glyph_name takes the backslash, meets a digit and fails. That
    // failure rewinds, so cid then reads the same text.
    return rule_from(Rule::glyph_ref, [](char c) { return is_letter(c) || c == '_' || c == '\\' || c == '@' || c == '['; }, [&] { return inline_class() || class_name() || glyph_name() || cid(); });
  }

  bool inline_class() {
    return rule_from(Rule::inline_class, [](char c) { return c == '['; }, [&] {
      // Only glyph names may be listed. At "[a @b]" the repetition stops at '@', and the rule then
      // fails at the expected ']'.
      return lit('[') && (skip(), plus([&] { return glyph_name(); })) && (skip(), lit(']'));
    });
  }

  bool anchor() {
    return rule_from(Rule::anchor, [](char c) { return c == '<'; }, [&] {
      // Matches "<anchor x y>" with trivia allowed between every part. Both coordinates go through
      // integer, so negative values are read.
      return lit('<') && (skip(), lit("anchor")) && (skip(), integer()) && (skip(), integer()) &&
             (skip(), lit('>'));
    });
  }

  bool value_record() {
    // Exactly four integers are required. "<0 0 10>" fails where the fourth integer should be.
    return rule_from(Rule::value_record, [](char c) { return c == '<'; }, [&] {
      return lit('<') && (skip(), integer()) && (skip(), integer()) && (skip(), integer()) && (skip(), integer()) &&
             (skip(), lit('>'));
    });
  }

  bool lookup_flag_element() {
    // This is plain rule() rather than rule_from because the alternatives begin with several
    // different letters and digits. The group makes a UseMarkFilteringSet with no class after it
    // rewind past the keyword and its trivia before integer is tried.
    return rule(Rule::lookup_flag_element, [&] {
      return lit("RightToLeft") || lit("IgnoreBaseGlyphs") || lit("IgnoreLigatures") || lit("IgnoreMarks") ||
             group([&] { return lit("UseMarkFilteringSet") && (skip(), class_name()); }) || integer();
    });
  }

  // ---- statements and blocks ----------------------------------------------------------

  bool file() {
    return rule(Rule::file, [&] {
      // Matches only the whole text: it refuses to start anywhere but position 0 and ends with
      // eoi.
      if (pos_ != 0) return false;
      skip();
      star([&] {
        // This is the index of the statement's first node, taken before parsing it. After the sink
        // has seen the statement, truncating here frees its nodes, so the tree does not grow with
        // the file.
        const auto index = static_cast<std::uint32_t>(tree_.nodes().size());
        if (!statement()) return false;
        // Without emit_ there would be no node at index to hand over, so both conditions are
        // required.
        if (sink_ != nullptr && emit_) {
          sink_->statement(tree_.at(index));
          tree_.truncate(index);
        }
        return true;
      });
      skip();
      return eoi();
    });
  }

  bool statement() {
    // Alternatives sharing a first letter are tried in turn: a statement starting with 'l' tries
    // languagesystem, then lookup_block.
    return rule_from(Rule::statement, [](char c) { return c == 'l' || c == '@' || c == 'm' || c == 'a' || c == 'f' || c == 't'; }, [&] {
      return languagesystem() || glyph_class_def() || mark_class_def() || anchordef_stmt() || lookup_block() ||
             feature_block() || table_block();
    });
  }

  bool languagesystem() {
    return rule_from(Rule::languagesystem, [](char c) { return c == 'l'; }, [&] {
      return lit("languagesystem") && (skip(), tag()) && (skip(), tag()) && (skip(), lit(';'));
    });
  }

  bool glyph_class_def() {
    // The first-character test is left to class_name. When class_name alone fails, track() keeps
    // its entry in place of this rule's.
    return rule(Rule::glyph_class_def, [&] {
      return class_name() && (skip(), lit('=')) && (skip(), lit('[')) && (skip(), plus([&] { return glyph_name(); })) &&
             (skip(), lit(']')) && (skip(), lit(';'));
    });
  }

  bool mark_class_def() {
    return rule_from(Rule::mark_class_def, [](char c) { return c == 'm'; }, [&] {
      // Shared by top-level and inner statements. The glyphs must be an inline bracket list, not a
      // class name.
      return lit("markClass") && (skip(), inline_class()) && (skip(), anchor()) && (skip(), class_name()) &&
             (skip(), lit(';'));
    });
  }

  bool anchordef_stmt() {
    return rule_from(Rule::anchordef_stmt, [](char c) { return c == 'a'; }, [&] {
      return lit("anchorDef") && (skip(), integer()) && (skip(), integer()) && (skip(), identifier()) &&
             (skip(), lit(';'));
    });
  }

  bool lookup_block() {
    return rule_from(Rule::lookup_block, [](char c) { return c == 'l'; }, [&] {
      // The star of inner statements may match nothing, so "lookup A { } A;" matches.
      return lit("lookup") && (skip(), identifier()) && (skip(), lit('{')) &&
             (skip(), star([&] { return inner_statement(); })) && (skip(), lit('}')) && (skip(), identifier()) &&
             (skip(), lit(';'));
    });
  }

  bool feature_block() {
    return rule_from(Rule::feature_block, [](char c) { return c == 'f'; }, [&] {
      // Same shape as lookup_block, with tags in place of identifiers at both ends.
      return lit("feature") && (skip(), tag()) && (skip(), lit('{')) &&
             (skip(), star([&] { return inner_statement(); })) && (skip(), lit('}')) && (skip(), tag()) &&
             (skip(), lit(';'));
    });
  }

  bool table_block() {
    return rule_from(Rule::table_block, [](char c) { return c == 't'; }, [&] {
      // The body is not parsed as statements. table_content steps over raw text up to the closing
      // "} tag ;".
      return lit("table") && (skip(), tag()) && (skip(), lit('{')) && (skip(), table_content()) &&
             (skip(), lit('}')) && (skip(), tag()) && (skip(), lit(';'));
    });
  }

  bool table_content() {
    // Each repetition checks, without consuming, that the text is not '}' followed by a tag and
    // ';', then steps over trivia and one character. A '}' without that tail is taken as content,
    // while "} GDEF;" stops the run. Under the lookahead, a matching tag is recorded as
    // unexpected.
    return rule(Rule::table_content, [&] {
      return star([&] {
        return group([&] {
          return not_followed_by([&] { return lit('}') && (skip(), tag()) && (skip(), lit(';')); }) &&
                 (skip(), any_char());
        });
      });
    });
  }

  bool inner_statement() {
    // Order matters where keywords share a prefix. At "lookupflag 0;", lookup_ref reads "lookup",
    // then "flag" as its identifier, fails at '0' and rewinds, and lookupflag_stmt then matches.
    return rule_from(Rule::inner_statement, [](char c) { return c == 's' || c == 'i' || c == 'p' || c == 'l' || c == 'm'; }, [&] {
      return substitution() || position() || lookup_ref() || mark_class_def() || lookupflag_stmt() ||
             script_stmt() || language_stmt();
    });
  }

  bool lookup_ref() {
    return rule_from(Rule::lookup_ref, [](char c) { return c == 'l'; },
                [&] { return lit("lookup") && (skip(), identifier()) && (skip(), lit(';')); });
  }

  bool lookupflag_stmt() {
    return rule_from(Rule::lookupflag_stmt, [](char c) { return c == 'l'; }, [&] {
      // The integer branch is tried first and the chain does not return to the list, so input
      // starting with an integer is read only as a lone integer.
      return lit("lookupflag") && (skip(), integer() || lookup_flag_list()) && (skip(), lit(';'));
    });
  }

  bool lookup_flag_list() {
    // One or more flag elements, with trivia between them.
    return rule(Rule::lookup_flag_list, [&] { return plus([&] { return lookup_flag_element(); }); });
  }

  bool script_stmt() {
    return rule_from(Rule::script_stmt, [](char c) { return c == 's'; }, [&] { return lit("script") && (skip(), tag()) && (skip(), lit(';')); });
  }

  bool language_stmt() {
    return rule_from(Rule::language_stmt, [](char c) { return c == 'l'; }, [&] {
      // When the optional keyword is absent, its rule call still records a failure. If the ';' is
      // also missing, language_keyword is what the syntax error names.
      return lit("language") && (skip(), tag()) && (skip(), optional([&] { return language_keyword(); })) &&
             (skip(), lit(';'));
    });
  }

  bool language_keyword() {
    return rule_from(Rule::language_keyword, [](char c) { return c == 'e' || c == 'i' || c == 'r'; },
                [&] { return lit("exclude_dflt") || lit("include_dflt") || lit("required"); });
  }

  // ---- glyph items, substitutions, positionings ---------------------------------------

  bool glyph_unmarked() {
    // The trivia skipped before the quote test stays inside this match, so its node ends after
    // that trivia. A quote after trivia, as in "a '", still counts as a mark.
    return rule(Rule::glyph_unmarked,
                [&] { return glyph_ref() && (skip(), not_followed_by([&] { return lit('\''); })); });
  }

  bool glyph_marked() {
    return rule(Rule::glyph_marked, [&] { return glyph_ref() && (skip(), lit('\'')); });
  }

  bool marked_lookup_ref() {
    return rule(Rule::marked_lookup_ref, [&] {
      // A quoted glyph followed by "lookup" and the lookup's name.
      return glyph_ref() && (skip(), lit('\'')) && (skip(), lit("lookup")) && (skip(), identifier());
    });
  }

  bool marked_value_pair() {
    // A quoted glyph followed by its own value record.
    return rule(Rule::marked_value_pair,
                [&] { return glyph_ref() && (skip(), lit('\'')) && (skip(), value_record()); });
  }

  // The feature-file language spells these keywords out in full too; without the long forms
  // "substitute" would read as "sub" and a glyph named "stitute".
  bool sub_word() { return lit("substitute") || lit("sub"); }
  // Longest first, as in sub_word: "position" before "pos".
  bool pos_word() { return lit("position") || lit("pos"); }

  bool sub_kw() {
    // Wraps sub_word in a rule so that sub_simple's keyword gets a node and an error entry. The
    // other forms call sub_word directly and build none for it.
    return rule_from(Rule::sub_kw, [](char c) { return c == 's'; }, [&] { return sub_word(); });
  }
  bool by_kw() {
    // sub_inline_context uses a bare "by" literal, so only sub_simple's "by" gets a node.
    return rule_from(Rule::by_kw, [](char c) { return c == 'b'; }, [&] { return lit("by"); });
  }

  bool unmarked_run() {
    // Zero or more, with no node of its own. It stops at a quoted glyph because glyph_unmarked's
    // lookahead fails there.
    return star([&] { return glyph_unmarked(); });
  }

  bool substitution() {
    return rule_from(Rule::substitution, [](char c) { return c == 's' || c == 'i'; }, [&] {
      // The ignore form is picked by its first letter. The lookup context is tried before the
      // inline one, and sub_simple comes last.
      return sub_ignore() || (mark_possible() && (sub_lookup_context() || sub_inline_context())) || sub_simple();
    });
  }

  // Whether a marked glyph (a quote) can stand in the statement that starts here. The common
  // unmarked statements then skip the context forms, which would read the same glyphs only to
  // fail. Such a match can hold a ';' only inside a comment and ends at one, so a first ';' with
  // no quote and no comment before it rules them out. A run that records failures tries every
  // form, since their failures go into the syntax error.
  [[nodiscard]] bool mark_possible() const {
    // check_file and FeaParser::parse always record, so the scan below runs only for stream_file.
    if (record_) return true;
    // At "sub a b by c;" the scan meets ';' first and returns false. At "sub a' b by c;" it meets
    // the quote first. Reaching the end with neither returns true and leaves the decision to the
    // full forms.
    for (std::uint32_t at = pos_; at < n_; ++at) {
      const char c = s_[at];
      if (c == ';') return false;
      if (c == '\'' || c == '#') return true;
    }
    return true;
  }

  bool sub_ignore() {
    return rule_from(Rule::sub_ignore, [](char c) { return c == 'i'; }, [&] {
      // At least one quoted glyph is required, with optional unmarked context on either side.
      return lit("ignore") && (skip(), sub_word()) && (skip(), unmarked_run()) &&
             (skip(), plus([&] { return glyph_marked(); })) && (skip(), unmarked_run()) && (skip(), lit(';'));
    });
  }

  bool sub_lookup_context() {
    return rule_from(Rule::sub_lookup_context, [](char c) { return c == 's'; }, [&] {
      // Each quoted glyph must carry its own "lookup name", and there is no "by" part.
      return sub_word() && (skip(), unmarked_run()) && (skip(), plus([&] { return marked_lookup_ref(); })) &&
             (skip(), unmarked_run()) && (skip(), lit(';'));
    });
  }

  bool sub_inline_context() {
    return rule_from(Rule::sub_inline_context, [](char c) { return c == 's'; }, [&] {
      // The quoted glyphs are replaced by the glyph list after "by". The context on either side
      // stays unmarked.
      return sub_word() && (skip(), unmarked_run()) && (skip(), plus([&] { return glyph_marked(); })) &&
             (skip(), unmarked_run()) && (skip(), lit("by")) && (skip(), plus([&] { return glyph_ref(); })) &&
             (skip(), lit(';'));
    });
  }

  bool sub_simple() {
    return rule(Rule::sub_simple, [&] {
      // Only unmarked glyphs are allowed before "by", so a quote in the input part makes this form
      // fail.
      return sub_kw() && (skip(), plus([&] { return glyph_unmarked(); })) && (skip(), by_kw()) &&
             (skip(), plus([&] { return glyph_ref(); })) && (skip(), lit(';'));
    });
  }

  bool position() {
    return rule_from(Rule::position, [](char c) { return c == 'p' || c == 'i'; }, [&] {
      // Same order as substitution. The cursive, base and mark forms are tried before pos_basic,
      // which accepts plain glyphs and a value.
      return pos_ignore() || (mark_possible() && (pos_lookup_context() || pos_inline_context())) || pos_cursive() ||
             pos_mark_to_base() || pos_mark_to_mark() || pos_basic();
    });
  }

  bool pos_ignore() {
    return rule_from(Rule::pos_ignore, [](char c) { return c == 'i'; }, [&] {
      return lit("ignore") && (skip(), pos_word()) && (skip(), unmarked_run()) &&
             (skip(), plus([&] { return glyph_marked(); })) && (skip(), unmarked_run()) && (skip(), lit(';'));
    });
  }

  bool pos_lookup_context() {
    return rule_from(Rule::pos_lookup_context, [](char c) { return c == 'p'; }, [&] {
      // Each quoted glyph must carry its own "lookup name".
      return pos_word() && (skip(), unmarked_run()) && (skip(), plus([&] { return marked_lookup_ref(); })) &&
             (skip(), unmarked_run()) && (skip(), lit(';'));
    });
  }

  bool pos_inline_context() {
    return rule_from(Rule::pos_inline_context, [](char c) { return c == 'p'; }, [&] {
      // Each quoted glyph must carry its own value record.
      return pos_word() && (skip(), unmarked_run()) && (skip(), plus([&] { return marked_value_pair(); })) &&
             (skip(), unmarked_run()) && (skip(), lit(';'));
    });
  }

  bool pos_cursive() {
    return rule_from(Rule::pos_cursive, [](char c) { return c == 'p'; }, [&] {
      // One glyph and exactly two anchors.
      return pos_word() && (skip(), lit("cursive")) && (skip(), glyph_ref()) && (skip(), anchor()) &&
             (skip(), anchor()) && (skip(), lit(';'));
    });
  }

  bool anchor_mark_groups() {
    // Each anchor must be followed by "mark" and a class. The group rewinds an anchor whose "mark
    // @class" part is missing, so the repetition stops just before it.
    return plus([&] { return group([&] { return anchor() && (skip(), lit("mark")) && (skip(), class_name()); }); });
  }

  bool pos_mark_to_base() {
    return rule_from(Rule::pos_mark_to_base, [](char c) { return c == 'p'; }, [&] {
      // The same shape as pos_mark_to_mark; only the keyword after the position word differs.
      return pos_word() && (skip(), lit("base")) && (skip(), glyph_ref()) && (skip(), anchor_mark_groups()) &&
             (skip(), lit(';'));
    });
  }

  bool pos_mark_to_mark() {
    return rule_from(Rule::pos_mark_to_mark, [](char c) { return c == 'p'; }, [&] {
      return pos_word() && (skip(), lit("mark")) && (skip(), glyph_ref()) && (skip(), anchor_mark_groups()) &&
             (skip(), lit(';'));
    });
  }

  bool pos_basic() {
    return rule_from(Rule::pos_basic, [](char c) { return c == 'p'; }, [&] {
      // Either a full value record or a single integer follows the glyphs.
      return pos_word() &&
             (skip(), not_followed_by([&] { return lit("cursive") || lit("base") || lit("mark"); })) &&
             (skip(), plus([&] { return glyph_unmarked(); })) && (skip(), value_record() || integer()) &&
             (skip(), lit(';'));
    });
  }

  // ---- silent rules, only as entries -------------------------------------------------

  bool whitespace_entry() { return one([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }); }
  // These entry points consume as skip() would, but they bypass rule(), so they build no node and
  // record nothing.
  bool comment_entry() {
    if (!lit('#')) return false;
    skip_to_line_feed();
    return true;
  }
  // Stops on the line feed without consuming it, or at the end of the text when there is none.
  void skip_to_line_feed() {
    const void* lf = std::memchr(s_ + pos_, '\n', n_ - pos_);
    pos_ = lf == nullptr ? n_ : static_cast<std::uint32_t>(static_cast<const char*>(lf) - s_);
  }
  bool keyword_entry() {
    // The words are tried in order and the first prefix wins, so at "markClass" this matches
    // "mark", and at "languagesystem" only "language".
    return rule(Rule::keyword, [&] {
      for (std::string_view word :
           {"sub", "by", "pos", "ignore", "lookup", "feature", "script", "language", "languagesystem", "table",
            "mark", "base", "cursive", "anchor", "markClass", "anchorDef", "lookupflag", "RightToLeft",
            "IgnoreBaseGlyphs", "IgnoreLigatures", "IgnoreMarks", "UseMarkFilteringSet", "exclude_dflt",
            "include_dflt", "required"}) {
        if (lit(word)) return true;
      }
      return false;
    });
  }

  // Kept as a view for char_length. s_ and n_ hold the same text as a pointer and a 32-bit length.
  std::string_view text_;
  const char* s_;
  // Always fits, because every entry point rejects texts through too_large first.
  std::uint32_t n_;
  std::uint32_t pos_ = 0;
  bool atomic_ = false;
  Look look_ = Look::None;
  ParseTree& tree_;
  // False only for check_file, whose tree is never filled.
  bool emit_;
  TopLevelSink* sink_;
  // True exactly when there is no sink.
  bool record_;
  // Only grows during a run, and drives which failures track() keeps.
  std::uint32_t far_ = 0;
  std::vector<Rule> expected_;
  std::vector<Rule> unexpected_;
};

bool Engine::run(Rule entry) {
  // Every grammar rule can be an entry. Only file checks its starting position and the end of the
  // text.
  switch (entry) {
    case Rule::EOI: return eoi();
    case Rule::WHITESPACE: return whitespace_entry();
    case Rule::COMMENT: return comment_entry();
    case Rule::integer: return integer();
    case Rule::identifier: return identifier();
    case Rule::tag: return tag();
    case Rule::keyword: return keyword_entry();
    case Rule::glyph_name: return glyph_name();
    case Rule::class_name: return class_name();
    case Rule::cid: return cid();
    case Rule::script_stmt: return script_stmt();
    case Rule::language_stmt: return language_stmt();
    case Rule::language_keyword: return language_keyword();
    case Rule::lookupflag_stmt: return lookupflag_stmt();
    case Rule::lookup_flag_list: return lookup_flag_list();
    case Rule::lookup_flag_element: return lookup_flag_element();
    case Rule::table_block: return table_block();
    case Rule::table_content: return table_content();
    case Rule::inline_class: return inline_class();
    case Rule::glyph_ref: return glyph_ref();
    case Rule::glyph_class_def: return glyph_class_def();
    case Rule::anchor: return anchor();
    case Rule::mark_class_def: return mark_class_def();
    case Rule::anchordef_stmt: return anchordef_stmt();
    case Rule::glyph_unmarked: return glyph_unmarked();
    case Rule::glyph_marked: return glyph_marked();
    case Rule::marked_lookup_ref: return marked_lookup_ref();
    case Rule::marked_value_pair: return marked_value_pair();
    case Rule::sub_kw: return sub_kw();
    case Rule::by_kw: return by_kw();
    case Rule::sub_simple: return sub_simple();
    case Rule::sub_ignore: return sub_ignore();
    case Rule::sub_lookup_context: return sub_lookup_context();
    case Rule::sub_inline_context: return sub_inline_context();
    case Rule::substitution: return substitution();
    case Rule::value_record: return value_record();
    case Rule::marked_value_sequence: return false;  // names no rule
    case Rule::pos_basic: return pos_basic();
    case Rule::pos_ignore: return pos_ignore();
    case Rule::pos_lookup_context: return pos_lookup_context();
    case Rule::pos_inline_context: return pos_inline_context();
    case Rule::pos_cursive: return pos_cursive();
    case Rule::pos_mark_to_base: return pos_mark_to_base();
    case Rule::pos_mark_to_mark: return pos_mark_to_mark();
    case Rule::position: return position();
    case Rule::lookup_ref: return lookup_ref();
    case Rule::lookup_block: return lookup_block();
    case Rule::inner_statement: return inner_statement();
    case Rule::feature_block: return feature_block();
    case Rule::languagesystem: return languagesystem();
    case Rule::statement: return statement();
    case Rule::file: return file();
  }
  return false;
}

// The largest accepted text has one byte fewer than the 32-bit maximum. n_ and every position,
// including the one past the last byte, therefore fit in 32 bits.
bool too_large(std::string_view text) { return text.size() >= std::numeric_limits<std::uint32_t>::max(); }

}  // namespace

std::optional<SyntaxError> check_file(std::string_view text) {
  // A text too large to scan gets an error at offset 0 over an empty view, with no rules listed.
  if (too_large(text)) return SyntaxError::make(text.substr(0, 0), 0, {}, {});
  // The engine needs a tree to refer to; with emit off, nothing is added to it.
  ParseTree none(text);
  // No sink is passed, so failures are recorded for the error.
  Engine engine(text, none, false);
  if (engine.run(Rule::file)) return std::nullopt;
  return SyntaxError::make(text, engine.farthest(), engine.expected(), engine.unexpected());
}

bool stream_file(std::string_view text, TopLevelSink& sink) {
  // Only success or failure is returned: with recording off, there is no error position to give.
  if (too_large(text)) return false;
  ParseTree tree(text);
  // The tree holds at most the file node and the current statement's nodes at once, since each
  // statement is dropped after the sink sees it.
  tree.reserve(1024);
  Engine engine(text, tree, true, &sink);
  return engine.run(Rule::file);
}

Result<ParseTree, SyntaxError> FeaParser::parse(Rule entry, std::string_view text) {
  // Same early error as check_file for a text too large to scan.
  if (too_large(text)) return Err(SyntaxError::make(text.substr(0, 0), 0, {}, {}));
  ParseTree tree(text);
  // Typical feature code yields about one match per three bytes.
  tree.reserve(text.size() / 3 + 16);
  // With the defaults, nodes are built and failures recorded, so one run yields either the tree or
  // the error.
  Engine engine(text, tree);
  if (!engine.run(entry)) {
    return Err(SyntaxError::make(text, engine.farthest(), engine.expected(), engine.unexpected()));
  }
  return tree;
}

}  // namespace zarvel::fea
