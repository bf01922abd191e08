#pragma once
// A picture in memory: rows from the top, four 8-bit channels in R, G, B, A byte order
// with straight (not premultiplied) alpha, which is SDL_PIXELFORMAT_RGBA32.

#include <cstdint>
#include <vector>

namespace duomatch::render {

struct Rgba8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  bool operator==(const Rgba8&) const = default;
};

struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<Rgba8> pixels;  // width * height, row by row

  Pixmap() = default;
  Pixmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}

  Rgba8& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Rgba8& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace duomatch::render
