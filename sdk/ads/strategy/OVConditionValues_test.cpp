/*
 * Checks the integer and double readers, both on a lone value and on a member of a dictionary, and
 * expects the two ways to agree. The switch reader is not exercised here.
 */
#include "sdk/ads/strategy/OVConditionValues.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class OVConditionValuesTest : public test::OrvaneTest {};

TEST_F(OVConditionValuesTest, NumbersAndNumericTextGiveTheirValueAnythingElseZero) {
  struct Case {
    Json value;
    int64_t integer;
    double number;
  };
  // 2.75 giving 2 shows that the fraction is cut off, not rounded. Spaces around numeric text are
  // ignored, true counts as 1, and null and containers give 0.
  const std::vector<Case> cases = {
      {3, 3, 3.0},
      {-2, -2, -2.0},
      {2.75, 2, 2.75},
      {"3", 3, 3.0},
      {" 15 ", 15, 15.0},
      {"2.5", 2, 2.5},
      {"-1", -1, -1.0},
      {true, 1, 1.0},
      {"abc", 0, 0.0},
      {"", 0, 0.0},
      {nullptr, 0, 0.0},
      {Json::array({1}), 0, 0.0},
      {Json::object({{"a", 1}}), 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ov_banner_integerValue(&c.value), c.integer) << c.value.dump();
    EXPECT_DOUBLE_EQ(ov_interstitial_doubleValue(&c.value), c.number) << c.value.dump();
    const Json conditions = {{"key", c.value}};
    EXPECT_EQ(ov_banner_integerValue(conditions, "key"), c.integer) << c.value.dump();
    EXPECT_DOUBLE_EQ(ov_interstitial_doubleValue(conditions, "key"), c.number) << c.value.dump();
  }
}

TEST_F(OVConditionValuesTest, NoValueOrNoDictionaryIsZero) {
  EXPECT_EQ(ov_banner_integerValue(nullptr), 0);
  EXPECT_EQ(ov_interstitial_doubleValue(nullptr), 0.0);
  EXPECT_EQ(ov_banner_integerValue(Json::object(), "cur_level"), 0);
  EXPECT_EQ(ov_interstitial_doubleValue(Json("text"), "online_time"), 0.0);
  // The key "0" must not be taken as an index: the array holds 3 there, yet the result is 0.
  EXPECT_EQ(ov_banner_integerValue(Json::array({3}), "0"), 0);
}

}  // namespace
}  // namespace orvane
