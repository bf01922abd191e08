/*
 * Tests image probing and decoding on byte buffers: PNGs made by SDL_image, a hand-written JPEG
 * header and deliberately damaged data. Probing reads format and size from the header alone;
 * decoding also takes a size limit and gives a reason when it refuses.
 */
#include "render/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "render/sdl_handles.h"

namespace duomatch::render {
namespace {

// A real PNG of w x h pixels, all one colour, as its file bytes.
std::vector<std::uint8_t> MakePng(int w, int h, SDL_Color colour) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, colour.r, colour.g, colour.b, colour.a));
  const auto path = std::filesystem::temp_directory_path() / "duomatch_decode_test.png";
  // EXPECT, because ASSERT returns without a value and so can't be used in a function that returns
  // one.
  EXPECT_EQ(IMG_SavePNG(s.get(), path.string().c_str()), 0) << IMG_GetError();
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores its numbers with the highest byte first: 100000 is written as 00 01 86 A0.
void PutBigEndian32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 24);
  b[at + 1] = static_cast<std::uint8_t>(v >> 16);
  b[at + 2] = static_cast<std::uint8_t>(v >> 8);
  b[at + 3] = static_cast<std::uint8_t>(v);
}

TEST(ImageDecodeTest, DecodesAPng) {
  const std::vector<std::uint8_t> png = MakePng(6, 4, {200, 30, 40, 255});
  EXPECT_EQ(ProbeImage(png), (ImageInfo{ImageFormat::Png, 6, 4}));
  std::string error;
  const std::optional<Pixmap> p = DecodeImage(png, 64, error);
  ASSERT_TRUE(p.has_value()) << error;
  EXPECT_EQ(p->width, 6);
  EXPECT_EQ(p->height, 4);
  // (5, 3) is the last pixel of a 6 x 4 picture, so the decoded data has to reach the far corner.
  EXPECT_EQ(p->at(5, 3), (Rgba8{200, 30, 40, 255}));
}

TEST(ImageDecodeTest, ReadsTheSizeOfAJpegFromItsHeader) {
  // Start of image, an APP0 segment, then a baseline frame header of 128 x 64.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J',  'F',
                                          'I',  'F',  0xFF, 0xFF, 0xC0, 0x00, 0x11, 0x08,
                                          0x00, 0x40, 0x00, 0x80, 0x03, 0x01};
  // The frame header stores height before width: 00 40 is 64 and 00 80 is 128. The doubled FF
  // before C0 is a legal fill byte the probe has to skip. Keeping 17 bytes ends the data halfway
  // through the height.
  EXPECT_EQ(ProbeImage(jpeg), (ImageInfo{ImageFormat::Jpeg, 128, 64}));
  // Cut inside the frame header.
  EXPECT_FALSE(ProbeImage(std::span(jpeg).first(17)).has_value());
}

TEST(ImageDecodeTest, RefusesAPictureThatClaimsToBeHugeBeforeDecoding) {
  std::vector<std::uint8_t> png = MakePng(4, 4, {0, 0, 0, 255});
  // Width and height sit at bytes 16 and 20, after the 8-byte signature and the chunk's length and
  // type. The header's checksum no longer matches, so the expected message also shows that the
  // size is checked first.
  PutBigEndian32(png, 16, 100000);
  PutBigEndian32(png, 20, 100000);
  std::string error;
  EXPECT_FALSE(DecodeImage(png, 2048, error).has_value());
  EXPECT_NE(error.find("larger than 2048"), std::string::npos) << error;
}

TEST(ImageDecodeTest, RefusesWhatIsNotAPicture) {
  std::string error;
  const std::string text = "<html>not found</html>";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_FALSE(ProbeImage(bytes).has_value());
  EXPECT_FALSE(DecodeImage(bytes, 64, error).has_value());
  EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos);
  EXPECT_FALSE(DecodeImage({}, 64, error).has_value());
  // A PNG header with a broken body.
  std::vector<std::uint8_t> png = MakePng(4, 4, {0, 0, 0, 255});
  // 40 bytes keep the signature and the whole 25-byte header chunk, 33 in all, so the size is
  // readable but the pixel data is gone.
  png.resize(40);
  EXPECT_FALSE(DecodeImage(png, 64, error).has_value());
}

}  // namespace
}  // namespace duomatch::render
