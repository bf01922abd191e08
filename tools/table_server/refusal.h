#pragma once
// The table server's answer to a request it may refuse (a move, a time-out, a leave, a
// level): the value, or the refusal saying why, naming the seat, square or key concerned.
// The server shares no code with the module, so it has its own small type.

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace duomatch::server {

struct Refusal {
  std::string reason;
};

template <typename T>
class Answer {
 public:
  Answer(T value) : held_(std::move(value)) {}            // NOLINT: an answer is its value
  Answer(Refusal refusal) : held_(std::move(refusal)) {}  // NOLINT: or its refusal

  bool ok() const { return std::holds_alternative<T>(held_); }
  explicit operator bool() const { return ok(); }

  // The value; asking for it on a refusal is a caller's fault and throws with the reason.
  const T& value() const& { return std::get<T>(Checked()); }
  T& value() & { return std::get<T>(Checked()); }
  T&& value() && { return std::get<T>(std::move(Checked())); }

  // The refusal; only meaningful when not ok().
  const Refusal& refusal() const {
    if (ok())
      throw std::logic_error("the table server did not refuse");
    return std::get<Refusal>(held_);
  }

 private:
  std::variant<T, Refusal>& Checked() {
    if (!ok())
      throw std::logic_error("refused: " + std::get<Refusal>(held_).reason);
    return held_;
  }
  const std::variant<T, Refusal>& Checked() const {
    if (!ok())
      throw std::logic_error("refused: " + std::get<Refusal>(held_).reason);
    return held_;
  }

  std::variant<T, Refusal> held_;
};

}  // namespace duomatch::server
