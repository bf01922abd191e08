#pragma once
// Decoding received picture files (profile pictures). Only PNG and JPEG are taken, and
// their size is read from the header before decoding, so that a small file that claims
// an enormous picture is refused instead of exhausting memory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "render/pixmap.h"

namespace duomatch::render {

enum class ImageFormat { Png, Jpeg };

struct ImageInfo {
  ImageFormat format = ImageFormat::Png;
  int width = 0;
  int height = 0;
  bool operator==(const ImageInfo&) const = default;
};

// The format and size from the header; nothing when it is neither a PNG nor a JPEG or the
// header is cut short.
std::optional<ImageInfo> ProbeImage(std::span<const std::uint8_t> bytes);

// The decoded picture, or nothing with the reason in `error`. Pictures wider or taller
// than `maxSide` pixels are refused.
std::optional<Pixmap> DecodeImage(std::span<const std::uint8_t> bytes, int maxSide,
                                  std::string& error);

}  // namespace duomatch::render
