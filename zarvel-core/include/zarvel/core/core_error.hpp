#pragma once
// The one error type of the language core; callers use only its display text.
#include <string>
#include <system_error>
#include <utility>

namespace zarvel {

// A font-table building error: the table's tag and the reason.
struct FontBuilderError {
  std::string tag;
  std::string reason;
  [[nodiscard]] std::string display() const { return "failed to build '" + tag + "' table: '" + reason + "'"; }
};

class CoreError {
 public:
  enum class Kind { Parse, Ufo, FontBuilder, Build, Validation, Io };

  static CoreError parse(std::string text) { return {Kind::Parse, std::move(text)}; }
  static CoreError ufo(std::string text) { return {Kind::Ufo, std::move(text)}; }
  static CoreError font_builder(const FontBuilderError& e) { return {Kind::FontBuilder, e.display()}; }
  static CoreError build(std::string text) { return {Kind::Build, std::move(text)}; }
  static CoreError validation(std::string text) { return {Kind::Validation, std::move(text)}; }
  // `message` is the input/output error's own message.
  static CoreError io(std::string message) { return {Kind::Io, std::move(message)}; }

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The payload's own display text.
  [[nodiscard]] const std::string& payload() const noexcept { return payload_; }
  // "Parse error: {}", "UFO error: {}", ...
  [[nodiscard]] std::string display() const {
    switch (kind_) {
      case Kind::Parse: return "Parse error: " + payload_;
      case Kind::Ufo: return "UFO error: " + payload_;
      case Kind::FontBuilder: return "Font builder error: " + payload_;
      case Kind::Build: return "Build error: " + payload_;
      case Kind::Validation: return "Validation error: " + payload_;
      case Kind::Io: return "IO error: " + payload_;
    }
    return payload_;
  }

 private:
  CoreError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}
  Kind kind_;
  std::string payload_;
};

}  // namespace zarvel
