// Arbitrary bytes through the grammar and the whole-file parse: no crash, no hang, and every
// answer well formed (a tree that nests and spans the text, or a six-line error).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/fea/fea_parser.hpp"
#include "zarvel/fea/parse_fea.hpp"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

void check_tree(const zarvel::fea::ParseTree& tree, std::size_t size) {
  const auto& nodes = tree.nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    require(node.start <= node.end && node.end <= size, "match inside the text");
    require(node.next > i && node.next <= nodes.size(), "subtree bounds");
    std::size_t previous_end = node.start;
    for (std::size_t child = i + 1; child < node.next; child = nodes[child].next) {
      require(nodes[child].start >= previous_end, "children in text order");
      require(nodes[child].end <= node.end, "child inside parent");
      previous_end = nodes[child].end;
    }
  }
}

void check_error(const zarvel::fea::SyntaxError& error, std::size_t size) {
  require(error.position <= size, "error position inside the text");
  require(std::count(error.text.begin(), error.text.end(), '\n') == 5, "six lines");
  require(std::is_sorted(error.expected.begin(), error.expected.end()), "sorted expected list");
}

}  // namespace

// Real feature files run to megabytes, so inputs may grow well past libFuzzer's 4 KB default;
// the default goes first so that a -max_len on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> storage;
  static std::vector<char*> args;
  storage.assign(*argv, *argv + *argc);
  storage.insert(storage.begin() + (storage.empty() ? 0 : 1), "-max_len=65536");
#ifdef ZARVEL_FEA_DICT
  if (std::FILE* dict = std::fopen(ZARVEL_FEA_DICT, "r")) {
    std::fclose(dict);
    storage.emplace_back(std::string("-dict=") + ZARVEL_FEA_DICT);
  }
#endif
  for (std::string& arg : storage) args.push_back(arg.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(storage.size());
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto file = zarvel::fea::FeaParser::parse(zarvel::fea::Rule::file, text);
  if (file.ok()) {
    check_tree(file.value(), size);
    const auto top = file->top();
    require(!top.empty(), "a file match");
    const auto match = *top.begin();
    require(match.rule() == zarvel::fea::Rule::file && match.start() == 0 && match.end() == size,
            "file spans the text");
  } else {
    check_error(file.error(), size);
  }

  // Other entry rules only need to stay well formed.
  if (size > 0) {
    const auto entry = static_cast<zarvel::fea::Rule>(data[0] % zarvel::fea::kRuleCount);
    const auto other = zarvel::fea::FeaParser::parse(entry, text.substr(1));
    if (other.ok()) {
      check_tree(other.value(), size - 1);
    } else {
      check_error(other.error(), size - 1);
    }
  }

  // The trace comes in runs of whole lines, and only for a text that matches.
  std::size_t traced = 0;
  const auto fea = zarvel::fea::parse_fea(text, [&](std::string_view lines) {
    require(!lines.empty() && lines.back() == '\n', "trace runs of whole lines");
    traced += lines.size();
  });
  if (!file.ok()) {
    require(!fea.ok() && fea.error().payload() == file.error().text, "syntax error passed on");
    require(traced == 0, "no trace for a syntax error");
  } else {
    require(fea.ok() || fea.error().payload().find("--> ") == std::string::npos, "no syntax error for a match");
  }
  return 0;
}
