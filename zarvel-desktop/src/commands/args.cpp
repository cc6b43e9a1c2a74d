/*
 * Turns a command's payload into typed arguments and builds the texts the page sees when they do
 * not fit. Each typed reader calls lookup, which rejects byte payloads and over-deep JSON and
 * finds the key. The reader then checks the type and, on failure, wraps the reason with the key
 * and command through invalid_args_text. describe_json_value and debug_quoted render the offending
 * value, for example `string "a\tb"`.
 */
#include "zarvel/commands/args.hpp"

#include <cstdint>
#include <cstdio>
#include <variant>
#include <vector>

namespace zarvel::app {
namespace {

// A text in the quoted, escaped form the JSON reader uses in its messages.
std::string debug_quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(byte));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  switch (value.type()) {
    case T::null: return "null";
    case T::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case T::number_integer:
    // dump renders the number as JSON text, so 5 reads integer `5`.
    case T::number_unsigned: return "integer `" + value.dump() + "`";
    case T::number_float: return "floating point `" + value.dump() + "`";
    case T::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    case T::array: return "sequence";
    case T::object: return "map";
    case T::binary: return "byte array";
    // discarded falls out of the switch and is named by the generic "value".
    case T::discarded: break;
  }
  return "value";
}

// Unsigned values pass directly; a signed integer passes only when non-negative. So 7 gives 7, -1
// fails as an invalid value, and 1.5 or "7" fail as an invalid type.
Result<std::uint64_t, std::string> read_count(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (!value.is_number_integer()) return Err("invalid type: " + describe_json_value(value) + ", expected u64");
  const auto number = value.get<std::int64_t>();
  if (number < 0) return Err("invalid value: " + describe_json_value(value) + ", expected u64");
  return static_cast<std::uint64_t>(number);
}

std::string ArgReader::wrap(std::string_view key, const std::string& why) const {
  return shell::invalid_args_text(key, command_, why);
}

Result<const nlohmann::json*, std::string> ArgReader::lookup(std::string_view key, bool required) const {
  // A byte payload has no keys, so every lookup fails on it, optional keys included.
  if (std::holds_alternative<std::vector<std::uint8_t>>(payload_)) {
    return Err("command " + command_ + " expected a value for key " + std::string(key) +
               " but the IPC call used a bytes payload");
  }
  const auto& object = std::get<nlohmann::json>(payload_);
  if (shell::is_too_deep(object)) return Err(std::string(shell::kTooDeep));
  // A payload that is not an object is treated as having no keys: optional reads get nullptr, and
  // required ones get the missing-key text.
  if (object.is_object()) {
    auto found = object.find(key);
    if (found != object.end() && shell::is_too_deep(*found)) return Err(std::string(shell::kTooDeep));
    if (found != object.end()) return &*found;
  }
  // A null pointer inside Ok means the key is absent, which is distinct from an error. The
  // optional readers map it, like an explicit JSON null, to an empty optional.
  if (!required) return static_cast<const nlohmann::json*>(nullptr);
  return Err("command " + command_ + " missing required key " + std::string(key));
}

Result<bool, std::string> ArgReader::required_bool(std::string_view key) const {
  auto found = lookup(key, true);
  if (!found) return Err(wrap(key, found.error()));
  // lookup called with required true never returns nullptr, so this double dereference holds.
  const auto& value = **found;
  if (!value.is_boolean()) return Err(wrap(key, "invalid type: " + describe_json_value(value) + ", expected a boolean"));
  return value.get<bool>();
}

Result<std::string, std::string> ArgReader::required_string(std::string_view key) const {
  auto found = lookup(key, true);
  if (!found) return Err(wrap(key, found.error()));
  const auto& value = **found;
  if (!value.is_string()) return Err(wrap(key, "invalid type: " + describe_json_value(value) + ", expected a string"));
  return value.get<std::string>();
}

Result<std::optional<std::string>, std::string> ArgReader::optional_string(std::string_view key) const {
  auto found = lookup(key, false);
  if (!found) return Err(wrap(key, found.error()));
  const auto* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return Err(wrap(key, "invalid type: " + describe_json_value(*value) + ", expected a string"));
  return std::optional<std::string>(value->get<std::string>());
}

Result<std::optional<std::uint64_t>, std::string> ArgReader::optional_count(std::string_view key) const {
  auto found = lookup(key, false);
  if (!found) return Err(wrap(key, found.error()));
  const auto* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<std::uint64_t>();
  auto count = read_count(*value);
  // read_count's reason gets the same key-and-command wrapping as the type errors.
  if (!count) return Err(wrap(key, count.error()));
  return std::optional<std::uint64_t>(*count);
}

Result<nlohmann::json, std::string> ArgReader::required_value(std::string_view key) const {
  auto found = lookup(key, true);
  if (!found) return Err(wrap(key, found.error()));
  // The value is returned as is, so JSON null passes as a present value.
  return **found;
}

}  // namespace zarvel::app
