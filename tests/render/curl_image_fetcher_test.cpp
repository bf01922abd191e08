/*
 * Runs the image fetcher against a local server that plays good, wrong, oversized and hanging
 * replies. A request is started with Fetch, and the tests pump DeliverCompleted on their own
 * thread until the callback has stored the result. Successes are compared with the served bytes
 * and the shared picture store; failures must give a reason, in most tests also found in the debug
 * log. The store is a singleton, so the fixture empties it around each test.
 */
#include "render/curl_image_fetcher.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "engine/log.h"
#include "render/loopback_server.h"
#include "render/picture_store.h"
#include "render/sdl_handles.h"
#include "support/scoped_ports.h"

namespace duomatch::render::testing {
namespace {

// Goes through a temporary file because the server needs the encoded PNG bytes, not the surface's
// pixels.
std::string PngFile(int w, int h) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
  const auto path = std::filesystem::temp_directory_path() / "duomatch_fetch_test.png";
  IMG_SavePNG(s.get(), path.string().c_str());
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FetcherTest : public ::testing::Test {
 protected:
  FetcherTest() { PictureStore::Instance().Clear(); }
  ~FetcherTest() override { PictureStore::Instance().Clear(); }

  // Fetches `url` and runs deliveries until its callback ran (at most ~20 s, the
  // fetcher's own time-outs being shorter).
  std::optional<engine::FetchedImage> Fetch(const std::string& url) {
    // Stays empty if no callback came within 4000 rounds of 5 ms, which is how callers tell a
    // time-out from a reported failure.
    std::optional<engine::FetchedImage> got;
    fetcher_->Fetch(url, [&got](const engine::FetchedImage& r) { got = r; });
    for (int i = 0; i < 4000 && !got; ++i) {
      fetcher_->DeliverCompleted();
      if (!got)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
  }

  duomatch::testing::ScopedLogCapture log_;
  // Declared before the server, whose page table copies these bytes while it is being built.
  const std::string png_ = PngFile(8, 8);
  // The two big replies are 64 KiB sent 48 times, 3145728 bytes, which is over the limit of
  // 2097152. "/stream" doesn't announce its length, so its size can only be noticed while data
  // arrives.
  LoopbackServer server_{{
      {"/me.png", {.body = png_}},
      {"/page", {.body = "<html>hello</html>"}},
      {"/gone", {.status = 404, .body = "missing"}},
      {"/huge", {.body = std::string(64 * 1024, 'x'), .repeat = 48}},
      {"/stream", {.body = std::string(64 * 1024, 'x'), .announceLength = false, .repeat = 48}},
      {"/hang", {.status = 200, .body = "", .announceLength = true, .repeat = 1, .hang = true}},
  }};
  // Declared last, so it is destroyed first, while the server is still there.
  std::unique_ptr<CurlImageFetcher> fetcher_ = std::make_unique<CurlImageFetcher>(
      CurlFetchOptions{.connectTimeoutSeconds = 5, .timeoutSeconds = 10});
};

TEST_F(FetcherTest, APictureArrivesOnTheMainThreadAndIsStoredUnderItsAddress) {
  const std::string url = server_.Url("/me.png");
  const auto result = Fetch(url);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(result->url, url);
  EXPECT_EQ(std::string(result->bytes.begin(), result->bytes.end()), png_);
  const auto stored = PictureStore::Instance().Find(url);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->width, 8);
  // A pixel check shows that the stored picture was decoded, not just filed under the address.
  EXPECT_EQ(stored->at(3, 3), (Rgba8{10, 200, 30, 255}));
}

struct FailureCase {
  const char* path;  // on the server; "" for an empty address
  const char* reason;
};

// FetcherTest is a plain fixture, so the parameter comes in through WithParamInterface.
class FetchFailureTest : public FetcherTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FetchFailureTest, FailsWithTheReasonInTheDebugLogAndStoresNothing) {
  const FailureCase c = GetParam();
  // An empty path is passed on as an empty address instead of being joined to the server's.
  const std::string url = std::string(c.path).empty() ? "" : server_.Url(c.path);
  const auto result = Fetch(url);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->ok);
  EXPECT_NE(result->error.find(c.reason), std::string::npos) << result->error;
  EXPECT_TRUE(log_.sink().Contains(engine::LogLevel::Debug, result->error));
  EXPECT_EQ(PictureStore::Instance().Find(url), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchFailureTest,
                         ::testing::Values(FailureCase{"", "empty address"},
                                           FailureCase{"/page", "not a PNG or JPEG"},
                                           FailureCase{"/gone", "404"},
                                           FailureCase{"/huge", "larger than 2097152 bytes"},
                                           FailureCase{"/stream", "larger than 2097152 bytes"}));

TEST_F(FetcherTest, UnreachableAndForbiddenAddressesFail) {
  const auto refused = Fetch("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/me.png");
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->ok);
  // Only the web: no local files through a picture address.
  const auto file = Fetch("file:///etc/hostname");
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(file->ok);
  // One debug line for each of the two failures above.
  EXPECT_EQ(log_.sink().Count(engine::LogLevel::Debug, "not loaded"), 2);
}

TEST_F(FetcherTest, ACancelledRequestGetsNoCallback) {
  bool called = false;
  const engine::FetchId id = fetcher_->Fetch(
      server_.Url("/me.png"), [&called](const engine::FetchedImage&) { called = true; });
  fetcher_->Cancel(id);
  // Requests are handled in order, so once the next one is back the first is finished.
  ASSERT_TRUE(Fetch(server_.Url("/page")).has_value());
  // One more delivery gives a callback that was wrongly kept its chance to run before the check.
  fetcher_->DeliverCompleted();
  EXPECT_FALSE(called);
}

TEST_F(FetcherTest, DestroyingTheFetcherAbortsARunningDownload) {
  bool called = false;
  fetcher_->Fetch(server_.Url("/hang"), [&called](const engine::FetchedImage&) { called = true; });
  // Requests are handled in order, so this one waits behind the hanging one and covers the queued
  // case.
  fetcher_->Fetch(server_.Url("/me.png"),
                  [&called](const engine::FetchedImage&) { called = true; });
  // Wait until the server holds the first request.
  for (int i = 0; i < 400 && server_.served() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Destroyed while `called` is still in scope, so a late callback would show up in the check
  // below.
  fetcher_.reset();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace duomatch::render::testing
