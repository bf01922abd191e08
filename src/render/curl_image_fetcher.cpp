/*
 * Downloads pictures on a worker thread, one at a time in arrival order. Start queues an id and
 * address and wakes Run, which passes each job to Download and the outcome to Finish. Download
 * lets libcurl feed Receive, then decodes the collected bytes and stores the picture before it
 * reports success. The mutex guards the queue; stopping_ ends both the worker's wait and, through
 * Progress, a running transfer.
 */
#include "render/curl_image_fetcher.h"

#include <curl/curl.h>

#include <cstdint>
#include <vector>

#include "engine/log.h"
#include "render/image_decode.h"
#include "render/picture_store.h"

namespace duomatch::render {

namespace {

void InitCurlOnce() {
  // Not thread-safe in libcurl, and needed once per process.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::vector<std::uint8_t> bytes;
  std::size_t limit = 0;
  bool tooLarge = false;
  const std::atomic<bool>* stopping = nullptr;
};

// Returning less than n makes libcurl abort with a plain write error, so tooLarge records the real
// cause for Download. With a limit of 2097152 and 2097000 bytes held, a chunk of 152 is kept and
// one of 153 is refused.
std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Servers need not announce the length, so the bound is kept while receiving too.
  if (transfer->bytes.size() + n > transfer->limit) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->bytes.insert(transfer->bytes.end(), data, data + n);
  return n;
}

// A nonzero result aborts the transfer. libcurl also calls this while no data arrives, so a
// stalled server does not hold up the destructor until the time-out.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

CurlImageFetcher::CurlImageFetcher(CurlFetchOptions options) : options_(options) {
  InitCurlOnce();
  // Started in the body, when libcurl is initialised and the members Run uses are constructed.
  worker_ = std::thread([this] { Run(); });
}

CurlImageFetcher::~CurlImageFetcher() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex although it is atomic: otherwise the worker could test the condition,
    // miss the notification and sleep on, and join would never return.
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void CurlImageFetcher::Start(engine::FetchId id, const std::string& url) {
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(id, url);
  }
  wake_.notify_one();
}

void CurlImageFetcher::Run() {
  while (true) {
    std::pair<engine::FetchId, std::string> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_)
        return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock, so Start never waits for a download.
    engine::FetchedImage result = Download(job.second);
    if (stopping_)
      return;
    if (!result.ok)
      engine::PlatformLog(engine::LogLevel::Debug,
                          "profile picture " + job.second + " not loaded: " + result.error);
    Finish(job.first, std::move(result));
  }
}

engine::FetchedImage CurlImageFetcher::Download(const std::string& url) {
  engine::FetchedImage result{.url = url, .ok = false, .error = {}, .bytes = {}};
  if (url.empty()) {
    result.error = "empty address";
    return result;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.error = "cannot start a transfer";
    return result;
  }
  Transfer transfer{
      .bytes = {}, .limit = options_.maxBytes, .tooLarge = false, .stopping = &stopping_};
  char message[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, options_.timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // signals and worker threads do not mix
  // Without this the body of a 404 answer would count as a successful download and go on to the
  // decoder.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Receive);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  // libcurl calls the progress function only when this is 0.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "duomatch");
  const CURLcode code = curl_easy_perform(c);
  // Checked before the general code, which for a refusal by Receive would only say that writing
  // failed.
  if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = "larger than " + std::to_string(options_.maxBytes) + " bytes";
    return result;
  }
  if (code != CURLE_OK) {
    result.error = message[0] != '\0' ? message : curl_easy_strerror(code);
    return result;
  }
  std::string why;
  std::optional<Pixmap> picture = DecodeImage(transfer.bytes, options_.maxPictureSide, why);
  if (!picture) {
    result.error = why;
    return result;
  }
  // Stored before the result is handed on, so whoever is told of success already finds the
  // picture.
  PictureStore::Instance().Put(url, std::move(*picture));
  result.ok = true;
  result.bytes = std::move(transfer.bytes);
  return result;
}

}  // namespace duomatch::render
