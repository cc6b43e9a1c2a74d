#pragma once
// Text that is usually absent (a point's name or identifier): one pointer wide where a
// std::optional<std::string> takes 40 bytes, which matters across tens of thousands of points.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::ufo {

class OptionalText {
 public:
  // Converts implicitly, as an optional does, so it reads and is assigned like one.
  OptionalText() = default;
  OptionalText(std::nullopt_t) {}
  OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
  OptionalText(const char* text) : OptionalText(std::string(text)) {}
  OptionalText(const std::optional<std::string>& text) {
    if (text) text_ = std::make_unique<std::string>(*text);
  }
  OptionalText(const OptionalText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  OptionalText(OptionalText&&) noexcept = default;
  OptionalText& operator=(const OptionalText& other) {
    if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
    return *this;
  }
  OptionalText& operator=(OptionalText&&) noexcept = default;
  ~OptionalText() = default;

  [[nodiscard]] bool has_value() const { return text_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const std::string& operator*() const { return *text_; }
  const std::string* operator->() const { return text_.get(); }
  // Throws std::bad_optional_access when absent, as std::optional does.
  [[nodiscard]] const std::string& value() const;
  [[nodiscard]] std::optional<std::string> to_optional() const {
    return text_ ? std::optional<std::string>(*text_) : std::nullopt;
  }
  void reset() { text_.reset(); }

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.has_value(); }
  friend bool operator==(const OptionalText& a, const char* text) { return a.has_value() && *a == text; }
  friend bool operator==(const OptionalText& a, const std::string& text) { return a.has_value() && *a == text; }
  friend bool operator==(const OptionalText& a, std::string_view text) { return a.has_value() && *a == text; }

 private:
  std::unique_ptr<std::string> text_;
};

// Shown as the text in quotes, or "(absent)".
std::ostream& operator<<(std::ostream& out, const OptionalText& text);

}  // namespace zarvel::ufo
