/*
 * Queues finished downloads so that callbacks run only when the main thread asks for delivery.
 * Fetch files the callback under a new id and starts the backend; Finish adds the result to a
 * locked list; DeliverCompleted matches the two by id. Two simple backends and the process-wide
 * choice of fetcher follow.
 */
#include "engine/image_fetch.h"

#include <algorithm>
#include <atomic>

namespace duomatch::engine {

namespace {

std::atomic<ImageFetcher*> currentFetcher{nullptr};

}  // namespace

FetchId QueuedImageFetcher::Fetch(std::string url, ImageFetchCallback onDone) {
  const FetchId id = nextId_++;
  callbacks_.emplace(id, std::move(onDone));
  Start(id, url);
  return id;
}

void QueuedImageFetcher::Cancel(FetchId id) {
  // Only the callback goes; the backend is not told, and a result it still reports is dropped at
  // delivery for want of a match.
  callbacks_.erase(id);
}

void QueuedImageFetcher::Finish(FetchId id, FetchedImage result) {
  std::lock_guard lock(mutex_);
  finished_.emplace_back(id, std::move(result));
}

void QueuedImageFetcher::DeliverCompleted() {
  std::vector<std::pair<FetchId, FetchedImage>> batch;
  {
    std::lock_guard lock(mutex_);
    // The swap keeps the lock short; a result finished during the callbacks below lands in the
    // emptied list and waits for the next call.
    batch.swap(finished_);
  }
  // Callbacks run outside the lock and are taken out of the map first, so one may fetch,
  // cancel (also a later entry of this batch) or finish without trouble.
  for (auto& [id, result] : batch) {
    const auto it = callbacks_.find(id);
    if (it == callbacks_.end())
      continue;
    ImageFetchCallback callback = std::move(it->second);
    callbacks_.erase(it);
    if (callback)
      callback(result);
  }
}

void UnavailableImageFetcher::Start(FetchId id, const std::string& url) {
  Finish(id, {.url = url, .ok = false, .error = "image fetch unavailable", .bytes = {}});
}

void ManualImageFetcher::Start(FetchId id, const std::string& url) {
  pending_.push_back({id, url});
}

std::optional<std::string> ManualImageFetcher::TakePending(FetchId id) {
  const auto it =
      std::find_if(pending_.begin(), pending_.end(), [id](const Request& r) { return r.id == id; });
  if (it == pending_.end())
    return std::nullopt;
  std::string url = std::move(it->url);
  pending_.erase(it);
  return url;
}

bool ManualImageFetcher::Succeed(FetchId id, std::vector<std::uint8_t> bytes) {
  auto url = TakePending(id);
  if (!url)
    return false;
  Finish(id, {.url = std::move(*url), .ok = true, .error = {}, .bytes = std::move(bytes)});
  return true;
}

bool ManualImageFetcher::Fail(FetchId id, std::string error) {
  auto url = TakePending(id);
  if (!url)
    return false;
  Finish(id, {.url = std::move(*url), .ok = false, .error = std::move(error), .bytes = {}});
  return true;
}

// Keeps only the pointer, so the fetcher must stay alive for as long as it is the current one.
void SetImageFetcher(ImageFetcher* fetcher) {
  currentFetcher.store(fetcher, std::memory_order_release);
}

ImageFetcher& CurrentImageFetcher() {
  // Function-local so that it is built before first use from any translation unit.
  static UnavailableImageFetcher unavailable;
  // Pairs with the release store, so a thread that sees the pointer also sees what was written to
  // the fetcher before it was set.
  ImageFetcher* fetcher = currentFetcher.load(std::memory_order_acquire);
  return fetcher != nullptr ? *fetcher : unavailable;
}

}  // namespace duomatch::engine
