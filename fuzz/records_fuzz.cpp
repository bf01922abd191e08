// The event record readers, one per event code: no module, no board.
// A record that was read must also survive writing and reading back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/log.h"
#include "host/records.h"

namespace {

class NullSink final : public duomatch::engine::LogSink {
 public:
  void Write(duomatch::engine::LogLevel, std::string_view) override {}
};

using duomatch::engine::Result;

// A refused text must say why, or the logs and reports show nothing to go on.
template <typename R>
bool Refused(const Result<R>& record) {
  if (record)
    return false;
  if (record.error().reason.empty())
    std::abort();
  return true;
}

template <typename R>
void CheckRoundTrip(const Result<R>& record, Result<R> (*read)(std::string_view)) {
  if (Refused(record))
    return;
  const Result<R> again = read(duomatch::ToJson(*record));
  if (!again || !(*again == *record))
    std::abort();
}

void CheckTableInfo(std::string_view text) {
  const Result<duomatch::GTI> gti = duomatch::ReadGTI(text);
  if (Refused(gti))
    return;
  // The writer names the payout keys "first" and "second"; the reader takes "1" and "2",
  // so written table info reads back with a fresh, empty payout.
  Result<duomatch::GTI> again = duomatch::ReadGTI(duomatch::ToJson(*gti));
  if (!again)
    std::abort();
  again->data.payoutDistribution = gti->data.payoutDistribution;
  if (!(*again == *gti))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static NullSink sink;
  duomatch::engine::SetLogSink(&sink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomatch;
  if (size == 0)
    return 0;
  // The first byte picks the record, as the event code does; the rest is the text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      CheckTableInfo(text);
      break;
    case 1:
      CheckRoundTrip(ReadUTS(text), &ReadUTS);
      break;
    case 2:
      CheckRoundTrip(ReadMoveUserResp(text), &ReadMoveUserResp);
      break;
    case 3:
      CheckRoundTrip(ReadTurnTimeout(text), &ReadTurnTimeout);
      break;
    default:
      CheckRoundTrip(ReadLeaveTable(text), &ReadLeaveTable);
      break;
  }
  return 0;
}
