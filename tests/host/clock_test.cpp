#include "host/kalvo_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "board/game_properties.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

constexpr std::int64_t k2026 = 1767225600000;  // 2026-01-01T00:00:00Z in ms
constexpr std::int64_t kHour = 3'600'000'000'000;
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The wall clock set to utcMillis plus extraNanos (negative allowed), with a zone offset.
struct ClockSetting {
  std::int64_t utcMillis;
  std::int64_t extraNanos = 0;
  std::int64_t localOffsetNanos = 0;
  std::int32_t skew = 0;
};

class KalvoUtilsTest : public ::testing::Test {
 protected:
  ~KalvoUtilsTest() override { GameProperties::skew.store(0); }

  void Set(const ClockSetting& setting) {
    auto& clock = virtualClock_.clock();
    clock.SetUtcMillis(setting.utcMillis);
    // Advance moves forward only; sub-millisecond parts are reached from the ms below.
    if (setting.extraNanos > 0)
      clock.Advance(static_cast<double>(setting.extraNanos) * 1e-9);
    clock.SetLocalOffsetNanos(setting.localOffsetNanos);
    GameProperties::skew.store(setting.skew);
  }

  testing::ScopedVirtualClock virtualClock_;
};

TEST(KalvoUtilsConstants, Epochs) {
  EXPECT_EQ(KalvoUtils::Jan1st1970.time_since_epoch().count(), 0);
  // 719162 days from 0001-01-01 to 1970-01-01, in 100 ns ticks.
  EXPECT_EQ(KalvoUtils::kTicksAtJan1st1970, std::int64_t{719162} * 86400 * 10'000'000);
}

TEST_F(KalvoUtilsTest, CurrentTimeMillisTruncatesTowardZeroAndAddsSkew) {
  struct Case {
    ClockSetting clock;
    std::int64_t expected;
  };
  const Case cases[] = {
      {{k2026}, k2026},
      {{k2026, 999'999}, k2026},  // 0.999999 ms more still truncates
      {{k2026, 1'000'000}, k2026 + 1},
      {{k2026, 0, 5 * kHour}, k2026},  // the zone offset does not matter
      {{k2026, 0, 0, 1500}, k2026 + 1500},
      {{k2026, 0, 0, -250}, k2026 - 250},  // negative skew moves it back exactly
      {{k2026, 0, 0, kMin32}, k2026 + kMin32},
      {{k2026, 0, 0, kMax32}, k2026 + kMax32},
      {{-1, 500'000}, 0},   // -0.5 ms truncates toward zero
      {{-2, 500'000}, -1},  // -1.5 ms
      {{0, 0, 0, -1}, -1},
  };
  for (const Case& c : cases) {
    Set(c.clock);
    EXPECT_EQ(KalvoUtils::CurrentTimeMillis(), c.expected)
        << "utc " << c.clock.utcMillis << " + " << c.clock.extraNanos << " ns, skew "
        << c.clock.skew;
  }
}

TEST_F(KalvoUtilsTest, KalvoTimestampIsLocalMillisSinceYearOneWrappedTo32Bits) {
  // Expected values: (((utcNanos + offset) floor-div 100 + 621355968000000000) div 10000)
  // mod 2^32, plus skew mod 2^32, read as signed; computed independently.
  constexpr std::int64_t kAtMax = 1767074113535;   // local ms since year 1 ≡ 2^31 - 1
  constexpr std::int64_t kAtZero = 1769221597184;  // ≡ 0 (mod 2^32)
  struct Case {
    ClockSetting clock;
    std::int32_t expected;
  };
  const Case cases[] = {
      {{k2026}, -1995997184},  // 2026 already lies past the 32-bit wrap: negative
      {{k2026, 999'900}, -1995997184},
      {{k2026, 0, 5 * kHour + kHour / 2}, -1976197184},  // local time, not UTC
      {{k2026, 0, -8 * kHour}, -2024797184},
      {{k2026, 0, 0, -250}, -1995997434},  // negative skew
      {{kAtMax}, kMax32},
      {{kAtMax, 0, 0, 1}, kMin32},  // skew wraps past INT32_MAX
      {{kAtMax, 0, 0, kMax32}, -2},
      {{kAtZero}, 0},
      {{kAtZero, 0, 0, -1}, -1},
      {{kAtZero - 1, 0, 0, 2}, 1},  // 0xFFFFFFFF + 2 wraps to 1
      {{kAtZero + 5, 0, 0, -10}, -5},
      {{kAtZero, 0, 0, kMin32}, kMin32},
      // 50 ns before 1970 is tick -1 (floor), so the millisecond before the epoch.
      {{-1, 999'950}, 304928767},
  };
  for (const Case& c : cases) {
    Set(c.clock);
    EXPECT_EQ(KalvoUtils::GetKalvoClockCurrentTimeStamp(), c.expected)
        << "utc " << c.clock.utcMillis << " + " << c.clock.extraNanos << " ns, offset "
        << c.clock.localOffsetNanos << ", skew " << c.clock.skew;
  }
}

}  // namespace
}  // namespace duomatch
