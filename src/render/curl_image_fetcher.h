#pragma once
// The image fetch port over libcurl: downloads on one worker thread, checks that the file
// is a PNG or JPEG picture of a sane size, puts the decoded picture in the PictureStore
// under its address (the name a scene object shows it by) and hands the result to the
// main thread through DeliverCompleted(). A failure (empty address, refused connection,
// HTTP error, time-out, a file over the size bound, not a picture) is written to the
// debug log and reported as a failed result, so the placeholder picture stays.
// Only http and https addresses are fetched, redirects included.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/image_fetch.h"

namespace duomatch::render {

struct CurlFetchOptions {
  std::size_t maxBytes = 2 * 1024 * 1024;
  long connectTimeoutSeconds = 5;
  long timeoutSeconds = 15;
  int maxPictureSide = 2048;
};

class CurlImageFetcher final : public engine::QueuedImageFetcher {
 public:
  explicit CurlImageFetcher(CurlFetchOptions options = {});
  // Abandons queued requests and aborts the running one; no callback runs after this.
  ~CurlImageFetcher() override;

 protected:
  void Start(engine::FetchId id, const std::string& url) override;

 private:
  void Run();
  engine::FetchedImage Download(const std::string& url);

  CurlFetchOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<engine::FetchId, std::string>> queue_;
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

}  // namespace duomatch::render
