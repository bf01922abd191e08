#pragma once
// Composite formatting with numbered placeholders: Format("{0} of {1}", a, b). Log and
// report texts are written this way. Arguments: texts, integers, floats (shortest
// round-trip form) and bools ("True"/"False"). A placeholder without an argument is
// left as it stands.

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace duomatch::engine {

std::string FormatFloat(double value);

namespace detail {
inline std::string ToText(std::string_view v) {
  return std::string(v);
}
inline std::string ToText(const std::string& v) {
  return v;
}
inline std::string ToText(const char* v) {
  return v != nullptr ? std::string(v) : std::string();
}
inline std::string ToText(bool v) {
  return v ? "True" : "False";
}
template <std::integral T>
requires(!std::same_as<T, bool>) std::string ToText(T v) {
  return std::to_string(v);
}
template <std::floating_point T>
std::string ToText(T v) {
  return FormatFloat(static_cast<double>(v));
}
std::string Substitute(std::string_view pattern, const std::vector<std::string>& args);
}  // namespace detail

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  return detail::Substitute(pattern, std::vector<std::string>{detail::ToText(args)...});
}

}  // namespace duomatch::engine
