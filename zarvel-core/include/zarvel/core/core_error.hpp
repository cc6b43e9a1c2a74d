#pragma once
// The one error type of the language core; callers use only its display text.
#include <string>
#include <utility>

namespace zarvel {

class CoreError {
 public:
  enum class Kind { Parse, Ufo };

  static CoreError parse(std::string text) { return {Kind::Parse, std::move(text)}; }
  static CoreError ufo(std::string text) { return {Kind::Ufo, std::move(text)}; }

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The payload's own display text.
  [[nodiscard]] const std::string& payload() const noexcept { return payload_; }
  // "Parse error: {}" or "UFO error: {}".
  [[nodiscard]] std::string display() const {
    switch (kind_) {
      case Kind::Parse: return "Parse error: " + payload_;
      case Kind::Ufo: return "UFO error: " + payload_;
    }
    return payload_;
  }

 private:
  CoreError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}
  Kind kind_;
  std::string payload_;
};

}  // namespace zarvel
