/*
 * Reads a picture's size from its PNG or JPEG header and decodes it into a Pixmap of RGBA bytes.
 * DecodeImage probes the header first, so a picture with too many pixels is refused before
 * SDL_image makes room for them. It then decodes, converts and copies the rows; each failure
 * returns nullopt with the reason in error.
 */
#include "render/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace duomatch::render {

namespace {

// Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or more
// would reach the sign bit.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

int BigEndian16(const std::uint8_t* p) {
  return (p[0] << 8) | p[1];
}

// The 24 bytes are the signature (8), the chunk length (4), the type at 12, the width at 16 and
// the height at 20. Sizes above 0x7fffffff are refused because ImageInfo takes them as int.
std::optional<ImageInfo> ProbePng(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 24 || std::memcmp(b.data(), kSignature, sizeof kSignature) != 0 ||
      std::memcmp(b.data() + 12, "IHDR", 4) != 0)
    return std::nullopt;
  const std::uint32_t w = BigEndian32(b.data() + 16);
  const std::uint32_t h = BigEndian32(b.data() + 20);
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
    return std::nullopt;
  return ImageInfo{ImageFormat::Png, static_cast<int>(w), static_cast<int>(h)};
}

// C4, C8 and CC lie within the range but do not start a frame, so they carry no picture size.
bool IsStartOfFrame(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageInfo> ProbeJpeg(std::span<const std::uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
    return std::nullopt;
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF)
      return std::nullopt;
    const int marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      i += 2;
      continue;
    }
    const int length = BigEndian16(b.data() + i + 2);
    if (length < 2)
      return std::nullopt;
    if (IsStartOfFrame(marker)) {
      // The height is at i + 5 and the width at i + 7, two bytes each, so the last byte read is i
      // + 8.
      if (i + 9 > b.size())
        return std::nullopt;
      const int h = BigEndian16(b.data() + i + 5);
      const int w = BigEndian16(b.data() + i + 7);
      if (w == 0 || h == 0)
        return std::nullopt;
      return ImageInfo{ImageFormat::Jpeg, w, h};
    }
    // The length counts its own two bytes but not the marker's two: a segment at 2 with length 16
    // puts the next marker at 20.
    i += 2 + static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::optional<ImageInfo> ProbeImage(std::span<const std::uint8_t> bytes) {
  if (auto png = ProbePng(bytes))
    return png;
  return ProbeJpeg(bytes);
}

std::optional<Pixmap> DecodeImage(std::span<const std::uint8_t> bytes, int maxSide,
                                  std::string& error) {
  const std::optional<ImageInfo> info = ProbeImage(bytes);
  if (!info) {
    error = "not a PNG or JPEG picture";
    return std::nullopt;
  }
  // The bound is inclusive: with maxSide 2048, a side of 2048 passes and 2049 does not.
  if (info->width > maxSide || info->height > maxSide) {
    error = "picture of " + std::to_string(info->width) + " x " + std::to_string(info->height) +
            " pixels is larger than " + std::to_string(maxSide) + " on a side";
    return std::nullopt;
  }
  if (bytes.size() > static_cast<std::size_t>(SDL_MAX_SINT32)) {
    error = "picture file too large";
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) {
    error = SDL_GetError();
    return std::nullopt;
  }
  // The 1 makes SDL_image close rw, on failure too.
  SurfacePtr decoded(IMG_Load_RW(rw, 1));
  if (!decoded) {
    error = std::string("cannot decode the picture: ") + IMG_GetError();
    return std::nullopt;
  }
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  // The size limit was checked against the header, so the decoded picture must have that same
  // size.
  if (!rgba || rgba->w != info->width || rgba->h != info->height) {
    error = "cannot convert the picture";
    return std::nullopt;
  }
  Pixmap out(rgba->w, rgba->h);
  const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
  // Copied row by row because surface rows may be padded: pitch steps through the source, while
  // only the width times 4 bytes are taken.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&out.at(0, y), src + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  return out;
}

}  // namespace duomatch::render
