/*
 * Exercises the static clock from both sides: against the system clock when no source is
 * installed, and against a fixed source whose answers are known exactly. An installed source would
 * carry over into the next test, so the fixture takes it away after each one.
 */
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { Clock::setSource(nullptr); }
};

class FixedSource : public Clock::Source {
 public:
  FixedSource(Clock::Duration wall, Clock::Duration monotonic)
      : wall_(wall), monotonic_(monotonic) {}
  Clock::Duration wallTime() const override { return wall_; }
  Clock::Duration monotonic() const override { return monotonic_; }

 private:
  Clock::Duration wall_;
  Clock::Duration monotonic_;
};

int64_t systemMillis() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(ClockTest, HostClockShowsTheSystemTime) {
  // The two system readings bracket the ones under test, which avoids a guessed tolerance but
  // relies on the system clock not being set back in between.
  int64_t before = systemMillis();
  int64_t now = Clock::nowMillis();
  double nowSeconds = Clock::nowSeconds();
  int64_t after = systemMillis();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  // The slack absorbs rounding and truncation: a reading in seconds may keep a fraction of a
  // millisecond that `after` has dropped.
  EXPECT_GE(nowSeconds * 1000, before - 1);
  EXPECT_LE(nowSeconds * 1000, after + 1);

  auto first = Clock::monotonic();
  auto second = Clock::monotonic();
  EXPECT_LE(first, second);
}

TEST_F(ClockTest, ReplacedSourceDecidesTheTime) {
  const auto newYear = seconds(1767225600) + milliseconds(500);  // 2026-01-01T00:00:00.5Z
  Clock::setSource(std::make_shared<FixedSource>(newYear, seconds(42)));
  EXPECT_EQ(Clock::nowMillis(), 1767225600500);
  // Compared against 1767225600.5, whose half second has an exact binary form.
  EXPECT_DOUBLE_EQ(Clock::nowSeconds(), 1767225600.5);
  EXPECT_EQ(Clock::wallTime(), newYear);
  EXPECT_EQ(Clock::monotonic(), seconds(42));

  Clock::setSource(nullptr);
  int64_t before = systemMillis();
  int64_t now = Clock::nowMillis();
  EXPECT_GE(now, before);
  EXPECT_LE(now, systemMillis());
}

}  // namespace
}  // namespace orvane::platform
