#pragma once
// The image fetch port: downloads a picture (a profile picture) by address and hands the
// result to a callback on the main thread.
//
// Fetch() returns at once; the callback runs later, inside DeliverCompleted(), which the
// frame entry calls once per frame on the main thread; never inside Fetch(). A request
// gets exactly one callback unless it is cancelled first. The result carries the file as
// received (the renderer decodes it). Fetch, Cancel and DeliverCompleted are main thread
// only; a backend's worker threads report through Finish.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duomatch::engine {

struct FetchedImage {
  std::string url;
  bool ok = false;
  std::string error;                // why it failed, when !ok
  std::vector<std::uint8_t> bytes;  // the encoded picture, when ok
};

using FetchId = std::uint64_t;  // never 0
using ImageFetchCallback = std::function<void(const FetchedImage&)>;

class ImageFetcher {
 public:
  virtual ~ImageFetcher() = default;
  virtual FetchId Fetch(std::string url, ImageFetchCallback onDone) = 0;
  // The request's callback will not run. Unknown or delivered ids are ignored.
  virtual void Cancel(FetchId id) = 0;
  // Runs the callbacks of the requests finished since the last call, in finishing order.
  virtual void DeliverCompleted() = 0;
};

// Keeps the callbacks and queues the finished results for delivery; a backend starts
// the work in Start and reports it with Finish.
class QueuedImageFetcher : public ImageFetcher {
 public:
  FetchId Fetch(std::string url, ImageFetchCallback onDone) final;
  void Cancel(FetchId id) final;
  void DeliverCompleted() final;

 protected:
  // Called inside Fetch. It may call Finish at once: Finish only queues.
  virtual void Start(FetchId id, const std::string& url) = 0;
  // Any thread. A result for a cancelled, unknown or already finished id is dropped.
  void Finish(FetchId id, FetchedImage result);

 private:
  std::map<FetchId, ImageFetchCallback> callbacks_;  // main thread
  FetchId nextId_ = 1;
  std::mutex mutex_;  // guards finished_
  std::vector<std::pair<FetchId, FetchedImage>> finished_;
};

// Fails every request with "image fetch unavailable": the default, for headless runs.
class UnavailableImageFetcher final : public QueuedImageFetcher {
 protected:
  void Start(FetchId id, const std::string& url) override;
};

// Completes requests when a test says so. Main thread only.
class ManualImageFetcher final : public QueuedImageFetcher {
 public:
  struct Request {
    FetchId id;
    std::string url;
  };
  // Requests not yet completed or failed, in the order they were made (cancelled ones
  // included: the backend does not learn of a cancel).
  const std::vector<Request>& Pending() const { return pending_; }
  // Finish a pending request; false when `id` is not pending.
  bool Succeed(FetchId id, std::vector<std::uint8_t> bytes);
  bool Fail(FetchId id, std::string error);

 protected:
  void Start(FetchId id, const std::string& url) override;

 private:
  std::optional<std::string> TakePending(FetchId id);

  std::vector<Request> pending_;
};

// The process-wide fetcher; nullptr restores the unavailable one.
void SetImageFetcher(ImageFetcher* fetcher);
ImageFetcher& CurrentImageFetcher();

}  // namespace duomatch::engine
