/*
 * Builds feature-file text by repeating one fixed block template. Each block's classes, lookups
 * and mark class carry the block's index as a suffix, while glyph picks and numbers shift with
 * that index. fea_sample starts from a four-line header of language systems and a blank line. It
 * then appends blocks while counting their newlines until it reaches the requested count, and
 * finally trims the text to exactly that many lines.
 */
#include "fea_sample.hpp"

#include <array>
#include <string_view>

namespace zarvel::bench {

namespace {

constexpr std::array<std::string_view, 26> kGlyphs = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "V", "W", "Y", "a.sc", "f_f_i", "uni0414.loclBGR"};

// The index wraps modulo 26, so any n is valid: glyph(27) returns "B".
std::string_view glyph(std::size_t i) { return kGlyphs[i % kGlyphs.size()]; }

// One block of lines, varied by `n`; each call appends a few dozen lines.
void append_block(std::string& out, std::size_t n) {
  // The numeric suffix keeps class and lookup names distinct across blocks, while the liga and
  // kern feature blocks repeat under the same names each time.
  const std::string id = std::to_string(n);
  out += "# Block " + id + ": kerning, ligatures and contextual alternates\n";
  out += "@UC_" + id + " = [A B C D E F G H I J K L M N O P Q R S T U V W X Y Z];\n";
  out += "@LC_" + id + " = [a b c d e f g h i j k l m n o p q r s t u v w x y z];\n";
  out += "markClass [acutecomb gravecomb] <anchor 0 " + std::to_string(500 + n % 40) + "> @TOP_" + id + ";\n";
  out += "lookup kern_pairs_" + id + " {\n";
  out += "    lookupflag IgnoreMarks;\n";
  for (std::size_t i = 0; i < 12; ++i) {
    // The second glyph steps by three per pair. With n = 0 and i = 2 this gives "pos C H -22;",
    // and the values range from -20 to -109.
    out += "    pos " + std::string(glyph(n + i)) + " " + std::string(glyph(n + 3 * i + 1)) + " -" +
           std::to_string(20 + (n + i) % 90) + ";\n";
  }
  out += "    pos @UC_" + id + " @LC_" + id + " <-40 0 -80 0>;\n";
  out += "    pos [T V W Y] [a.sc e o] <0 0 -" + std::to_string(30 + n % 50) + " 0>;\n";
  out += "} kern_pairs_" + id + ";\n";
  out += "lookup marks_" + id + " {\n";
  out += "    pos base @UC_" + id + " <anchor 250 500> mark @TOP_" + id + ";\n";
  out += "    pos mark [acutecomb gravecomb] <anchor 0 700> mark @TOP_" + id + ";\n";
  out += "} marks_" + id + ";\n";
  out += "\n";
  out += "lookup liga_" + id + " {\n";
  out += "    sub f f i by f_f_i;\n";
  out += "    sub f i by fi; # common ligature\n";
  out += "    sub @LC_" + id + " @LC_" + id + "' lookup calt_sub_" + id + " @UC_" + id + ";\n";
  out += "    ignore sub a' b c;\n";
  out += "    rsub [a e] x' by x.alt;\n";
  out += "} liga_" + id + ";\n";
  out += "\n";
  out += "feature liga {\n";
  out += "    script latn;\n";
  out += "    language TRK exclude_dflt;\n";
  out += "    lookup liga_" + id + ";\n";
  out += "} liga;\n";
  out += "feature kern {\n";
  out += "    lookup kern_pairs_" + id + ";\n";
  out += "    sub A from [A.alt1 A.alt2 A.alt3];\n";
  out += "} kern;\n";
  out += "table name {\n";
  out += "    nameid 9 \"Designer \\\"" + id + "\\\" of the font\";\n";
  out += "} name;\n";
  out += "\n";
}

}  // namespace

std::string fea_sample(std::size_t line_count) {
  std::string out = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK;\n\n";
  // Starts at four to count the header's newlines.
  std::size_t lines = 4;
  // Only the bytes the new block added are scanned, so counting stays linear. The loop can
  // overshoot line_count by part of a block.
  for (std::size_t n = 0; lines < line_count; ++n) {
    const std::size_t before = out.size();
    append_block(out, n);
    for (std::size_t i = before; i < out.size(); ++i) lines += out[i] == '\n' ? 1U : 0U;
  }
  // Cut to exactly line_count lines.
  std::size_t seen = 0;
  // Keeps the text up to and including the line_count-th newline. line_count 2 leaves just the
  // first two languagesystem lines. For line_count 0 no newline matches, so the four header lines
  // remain.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n' && ++seen == line_count) {
      out.resize(i + 1);
      break;
    }
  }
  return out;
}

}  // namespace zarvel::bench
