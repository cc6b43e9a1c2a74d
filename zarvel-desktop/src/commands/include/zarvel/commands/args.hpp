#pragma once
// Reads command arguments by key from a call's payload, with the error texts the page sees.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zarvel/core/result.hpp"
#include "zarvel/shell/invocation.hpp"

namespace zarvel::app {

// The value as the JSON reader names it in a type mismatch: `string "x"`, `integer `5``,
// `boolean `true``, `null`, `map`, `sequence`.
std::string describe_json_value(const nlohmann::json& value);

// A count: a non-negative integer, or the reader's reason why the value is none.
Result<std::uint64_t, std::string> read_count(const nlohmann::json& value);

// Each failure is already wrapped as "invalid args `{key}` for command `{command}`: {why}".
class ArgReader {
 public:
  ArgReader(std::string_view command, const shell::Payload& payload, std::string_view answer_form = {})
      : command_(command), payload_(payload), answer_form_(answer_form) {}

  // The form the caller asked the answer in; empty for the command's own JSON value.
  std::string_view answer_form() const { return answer_form_; }

  Result<bool, std::string> required_bool(std::string_view key) const;
  Result<std::string, std::string> required_string(std::string_view key) const;
  // Missing or null reads as absent.
  Result<std::optional<std::string>, std::string> optional_string(std::string_view key) const;
  // Missing or null reads as absent.
  Result<std::optional<std::uint64_t>, std::string> optional_count(std::string_view key) const;
  // Any JSON value, null included; only a missing key fails.
  Result<nlohmann::json, std::string> required_value(std::string_view key) const;

 private:
  // The value under `key`, or the unwrapped reason it cannot be read.
  Result<const nlohmann::json*, std::string> lookup(std::string_view key, bool required) const;
  std::string wrap(std::string_view key, const std::string& why) const;

  std::string command_;
  const shell::Payload& payload_;
  std::string_view answer_form_;
};

}  // namespace zarvel::app
