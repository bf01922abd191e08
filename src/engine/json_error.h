#pragma once
// Reasons for texts that the JSON parser refused, for an Error's reason.

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace duomatch::engine {

// Messages quote the last token read, which can be a whole long string of the text.
inline constexpr std::size_t kMaxJsonErrorReasonBytes = 240;

// The parser's message without its "[json.exception.parse_error.101] " tag: it says
// where the text went wrong ("parse error at line 1, column 5: syntax error while
// parsing value - ...") or which number is out of range. Cut at a character boundary
// past kMaxJsonErrorReasonBytes and marked with "...".
inline std::string JsonErrorReason(const std::exception& error) {
  std::string_view message = error.what();
  if (message.starts_with("[json.exception.")) {
    if (const auto end = message.find("] "); end != std::string_view::npos)
      message.remove_prefix(end + 2);
  }
  if (message.size() <= kMaxJsonErrorReasonBytes)
    return std::string(message);
  std::size_t cut = kMaxJsonErrorReasonBytes;
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(message.substr(0, cut)) + "...";
}

}  // namespace duomatch::engine
