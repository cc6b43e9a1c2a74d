// Property lists read as fontTools' plistlib reads them (ufoLib and ufoLib2 use it): a machine
// fed the start, text and end of each element, which builds values on a stack. Whatever that
// reader takes, this one takes with the same meaning.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base64.hpp"
#include "numbers.hpp"
#include "plist_date.hpp"
#include "plist_xml.hpp"
#include "xml_document.hpp"

namespace zarvel::ufo::detail {

namespace {

constexpr std::size_t kIndexedDictSize = 16;

// A number that fits, one beyond the machine's range ("1e400", 30 digits: its nearest value for
// arithmetic and its own text for writing back), or for a real "nan" and "inf".
template <class Fits, class Beyond, class Make>
std::optional<PlistValue> number_value(std::string_view text, Fits fits, Beyond beyond, Make make) {
  if (const auto number = fits(text)) return make(*number);
  auto wide = beyond(text);
  if (!wide) return std::nullopt;
  auto value = make(wide->nearest);
  value.text = std::move(wide->text);
  return value;
}

std::optional<PlistValue> real_value(std::string_view text) {
  if (auto value = number_value(text, parse_number, parse_wide_number, PlistValue::real)) return value;
  if (const auto special = parse_special_number(text)) return PlistValue::real(*special);
  return std::nullopt;
}

// An open dictionary or array; its value already has its place in the one below it.
struct Open {
  PlistValue* value;
  std::unordered_map<std::string, std::size_t> positions;  // keys of a large dictionary
};

class PlistMachine {
 public:
  explicit PlistMachine(PlistText mode) : mode_(mode) {}

  // `elements`: how many elements the element holds, room for which a container takes at once.
  bool start(const char* tag, std::size_t elements) {
    text_.clear();
    if (std::strcmp(tag, "dict") == 0) {
      PlistValue dict = PlistValue::dict({});
      dict.entries.reserve(elements / 2);
      return open(std::move(dict));
    }
    if (std::strcmp(tag, "array") == 0) {
      PlistValue array = PlistValue::array({});
      array.items.reserve(elements);
      return open(std::move(array));
    }
    return true;
  }

  void text(const char* data) { text_ += data; }

  bool end(const char* tag) {
    if (std::strcmp(tag, "dict") == 0) {
      if (key_ && !key_->empty()) return false;  // a key without its value
      return close();
    }
    if (std::strcmp(tag, "array") == 0) return close();
    if (std::strcmp(tag, "key") == 0) {
      if ((key_ && !key_->empty()) || stack_.empty() || stack_.back().value->kind != PlistValue::Kind::Dict) return false;
      key_ = take_text();
      return true;
    }
    if (std::strcmp(tag, "string") == 0) return add(PlistValue::string(take_text()));
    if (std::strcmp(tag, "true") == 0 || std::strcmp(tag, "false") == 0) return add(PlistValue::boolean(tag[0] == 't'));
    if (std::strcmp(tag, "integer") == 0) {
      auto value = number_value(take_text(), parse_integer, parse_wide_integer, PlistValue::integer);
      return value && add(std::move(*value));
    }
    if (std::strcmp(tag, "real") == 0) {
      auto value = real_value(take_text());
      return value && add(std::move(*value));
    }
    if (std::strcmp(tag, "date") == 0) {
      auto text = take_text();
      return is_plist_date(text) && add(PlistValue::date(std::move(text)));
    }
    if (std::strcmp(tag, "data") == 0) {
      auto bytes = decode_base64(take_text());
      return bytes && add(PlistValue::bytes(std::move(*bytes)));
    }
    return true;  // an element the reader does not know
  }

  [[nodiscard]] PlistText mode() const { return mode_; }

  std::optional<PlistValue> finish() {
    if (!root_) return std::nullopt;
    return std::move(*root_);
  }

 private:
  std::string take_text() {
    std::string text = std::move(text_);
    text_.clear();
    return text;
  }

  // Puts the value where the reader would: under the pending key, as the root, or at the end of
  // the open array. Answers where it went.
  PlistValue* place(PlistValue value) {
    if (key_) {
      if (stack_.empty()) return nullptr;
      auto& top = stack_.back();
      if (top.value->kind != PlistValue::Kind::Dict) return nullptr;
      auto& entries = top.value->entries;
      // Small dictionaries (most of a kerning table's rows) look keys up in place; only large
      // ones pay for an index. A repeated key keeps its place and takes the last value.
      std::size_t at = entries.size();
      if (entries.size() < kIndexedDictSize) {
        at = static_cast<std::size_t>(
            std::find_if(entries.begin(), entries.end(), [&](const PlistEntry& e) { return e.key == *key_; }) -
            entries.begin());
      } else {
        if (top.positions.empty()) {
          for (std::size_t i = 0; i < entries.size(); ++i) top.positions.emplace(entries[i].key, i);
        }
        at = top.positions.try_emplace(*key_, entries.size()).first->second;
      }
      if (at == entries.size()) {
        entries.push_back({std::move(*key_), std::move(value)});
      } else {
        entries[at].value = std::move(value);
      }
      key_.reset();
      return &entries[at].value;
    }
    if (stack_.empty()) {
      root_ = std::move(value);
      return &*root_;
    }
    auto* top = stack_.back().value;
    if (top->kind != PlistValue::Kind::Array) return nullptr;
    top->items.push_back(std::move(value));
    return &top->items.back();
  }

  bool add(PlistValue value) { return place(std::move(value)) != nullptr; }

  // The container's place is taken when it starts; nothing else is added below the open one
  // until it closes, so the pointer stays valid.
  bool open(PlistValue container) {
    auto* placed = place(std::move(container));
    if (placed == nullptr) return false;
    stack_.push_back({placed, {}});
    return true;
  }

  bool close() {
    if (stack_.empty()) return false;
    stack_.pop_back();
    return true;
  }

  PlistText mode_;
  std::string text_;
  std::optional<std::string> key_;
  std::vector<Open> stack_;
  std::optional<PlistValue> root_;
};

bool is_text(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool takes_no_text(const char* tag) {
  return std::strcmp(tag, "dict") == 0 || std::strcmp(tag, "array") == 0 || std::strcmp(tag, "plist") == 0;
}

bool feed(PlistMachine& machine, const pugi::xml_node& element, int depth, bool* elements_in_text) {
  const auto elements = count_child_elements(element);
  if (depth > kMaxPlistDepth || !machine.start(element.name(), elements)) return false;
  if (elements != 0 && elements_in_text != nullptr && !takes_no_text(element.name())) *elements_in_text = true;
  bool leaf = true;
  for (const auto& child : element.children()) {
    if (child.type() == pugi::node_element) {
      leaf = false;
      if (!feed(machine, child, depth + 1, elements_in_text)) return false;
    } else if (is_text(child) && machine.mode() == PlistText::AllSinceLastStart) {
      machine.text(child.value());
    }
  }
  if (machine.mode() == PlistText::LeavesOnly && leaf) {
    for (const auto& child : element.children()) {
      if (is_text(child)) machine.text(child.value());
    }
  }
  return machine.end(element.name());
}

}  // namespace

std::optional<PlistValue> read_plist_tree(const pugi::xml_node& root, PlistText text, bool* elements_in_text) {
  if (root.type() != pugi::node_element) return std::nullopt;
  PlistMachine machine(text);
  if (!feed(machine, root, 0, elements_in_text)) return std::nullopt;
  return machine.finish();
}

}  // namespace zarvel::ufo::detail
