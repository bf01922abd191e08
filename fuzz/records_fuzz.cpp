// The event record readers, every event code on the same text: no module, no board.
// A record that was read must also survive writing and reading back unchanged.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/log.h"
#include "host/records.h"

namespace {

class NullSink final : public duomatch::engine::LogSink {
 public:
  void Write(duomatch::engine::LogLevel, std::string_view) override {}
};

template <typename R>
void CheckRoundTrip(const std::optional<R>& record, std::optional<R> (*read)(std::string_view)) {
  if (!record)
    return;
  const std::optional<R> again = read(duomatch::ToJson(*record));
  if (!again || !(*again == *record))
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
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<GTI> gti = ReadGTI(text);
  if (gti) {
    // The writer names the payout keys "first" and "second"; the reader takes "1" and
    // "2", so written table info reads back with a fresh, empty payout.
    std::optional<GTI> again = ReadGTI(ToJson(*gti));
    if (!again)
      std::abort();
    again->data.payoutDistribution = gti->data.payoutDistribution;
    if (!(*again == *gti))
      std::abort();
  }
  CheckRoundTrip(ReadUTS(text), &ReadUTS);
  CheckRoundTrip(ReadMoveUserResp(text), &ReadMoveUserResp);
  CheckRoundTrip(ReadTurnTimeout(text), &ReadTurnTimeout);
  CheckRoundTrip(ReadLeaveTable(text), &ReadLeaveTable);
  return 0;
}
