#pragma once
// A value, or the reason why there is none. Readers of outside data return it, so that
// the caller can log and report what was wrong with the text instead of only that it
// was refused. The accessors are shaped like std::optional's, so a caller tests it the
// same way; reading the value of an error throws instead of being undefined.

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace duomatch::engine {

// Why a value could not be had: one line for a log or a report, saying where (the key,
// the index, the offset) and what was expected and found.
struct Error {
  std::string reason;
};

template <typename T>
class Result {
  static_assert(!std::is_same_v<T, Error>, "a Result of an Error cannot tell them apart");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}      // NOLINT: implicit
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // Throw std::logic_error, naming the reason, when there is no value.
  T& value() & { return *Checked(); }
  const T& value() const& { return *Checked(); }
  T&& value() && { return std::move(*Checked()); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return Checked(); }
  const T* operator->() const { return Checked(); }

  // Throws std::logic_error when there is a value.
  const Error& error() const {
    if (const Error* error = std::get_if<1>(&state_))
      return *error;
    throw std::logic_error("Result: error() asked of a value");
  }

 private:
  T* Checked() { return const_cast<T*>(std::as_const(*this).Checked()); }
  const T* Checked() const {
    if (const T* value = std::get_if<0>(&state_))
      return value;
    throw std::logic_error("Result: no value: " + std::get<1>(state_).reason);
  }

  std::variant<T, Error> state_;
};

}  // namespace duomatch::engine
