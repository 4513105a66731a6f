/*
 * Checks the makers, validity rule, texts, lookup tables and results of the vibration config as
 * plain values, with no service involved. The validity and text cases sit in tables of input and
 * expected outcome that a loop walks through. Expected numbers and texts are written out
 * literally, so a changed enum value, default or wording shows up as a failure.
 */
#include "sdk/foundation/device/KVVibrateConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/format.h"

namespace orvane {
namespace {

TEST(KVVibrateConfigTest, DefaultsAndMakers) {
  // Comparing with bare numbers pins the enum values as well as the defaults.
  const KVVibrateConfig fresh;
  EXPECT_EQ(fresh.type, 0);
  EXPECT_EQ(fresh.intensity, 1);
  EXPECT_EQ(fresh.mode, 0);
  EXPECT_EQ(fresh.duration, 0);
  EXPECT_EQ(fresh.pattern, std::nullopt);
  EXPECT_EQ(fresh.repeatCount, -1);

  const auto timed = KVVibrateConfig::configWithDuration(250);
  EXPECT_EQ(timed.duration, 250);
  EXPECT_EQ(timed.mode, KVVibrateModeSingle);
  EXPECT_EQ(timed.type, 0);

  const auto typed = KVVibrateConfig::configWithType(KVVibrateTypeWarning, 2);
  EXPECT_EQ(typed.type, 7);
  EXPECT_EQ(typed.intensity, 2);
  EXPECT_EQ(typed.mode, KVVibrateModeSingle);
  EXPECT_EQ(typed.duration, 0);

  const auto patterned = KVVibrateConfig::configWithPattern({100, 50}, 3);
  EXPECT_EQ(patterned.pattern, (std::vector<double>{100, 50}));
  EXPECT_EQ(patterned.repeatCount, 3);
  EXPECT_EQ(patterned.mode, KVVibrateModePattern);
}

KVVibrateConfig make(KVVibrateType type, KVVibrateIntensity intensity, KVVibrateMode mode,
                     double duration, std::optional<std::vector<double>> pattern = std::nullopt,
                     int64_t repeatCount = -1) {
  // The fields are set directly instead of through the static makers, since those fix the mode to
  // single or pattern and could not give a repeat run or an unknown mode such as 9.
  KVVibrateConfig config;
  config.type = type;
  config.intensity = intensity;
  config.mode = mode;
  config.duration = duration;
  config.pattern = std::move(pattern);
  config.repeatCount = repeatCount;
  return config;
}

TEST(KVVibrateConfigTest, Validity) {
  struct Case {
    const char* name;
    KVVibrateConfig config;
    bool valid;
  };
  // The rows cover both outcomes for single and pattern mode. A duration of 0.5 shows that a small
  // positive value is enough, and type 42 that an unknown type passes without a duration. The last
  // two rows reach the default branch, where nothing is checked.
  const std::vector<Case> cases = {
      {"type 0 without duration", make(0, 1, 0, 0), false},
      {"type 0 with negative duration", make(0, 1, 0, -10), false},
      {"type 0 with duration", make(0, 1, 0, 0.5), true},
      {"type 3 without duration", make(3, 1, 0, 0), true},
      {"unknown type without duration", make(42, 1, 0, 0), true},
      {"pattern", make(0, 1, 2, 0, std::vector<double>{100, 0, 100}), true},
      {"pattern with a negative element", make(0, 1, 2, 0, std::vector<double>{100, -5}), false},
      {"empty pattern", make(0, 1, 2, 0, std::vector<double>{}), false},
      {"no pattern", make(0, 1, 2, 0), false},
      {"repeat without duration", make(0, 1, 1, 0), true},
      {"unknown mode", make(0, 1, 9, 0), true},
  };
  for (const auto& c : cases) {
    // Adds the case name to a failure message, as the check below would otherwise show just two
    // booleans.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.config.isValid(), c.valid);
  }
}

TEST(KVVibrateConfigTest, Texts) {
  struct Case {
    KVVibrateConfig config;
    const char* text;
  };
  // The rows with type 9 and intensity 9 show that an unknown value drops its part, and the type 9
  // text therefore starts with a space. The repeat rows set 300 ms, yet the text doesn't mention
  // it. Mode 5 is unknown, so the text ends after the intensity.
  const std::vector<Case> cases = {
      {make(1, 1, 0, 200), "类型:中等 强度:中等 模式:单次 时长:200ms"},
      {make(0, 0, 0, 0), "类型:轻微 强度:轻微 模式:单次"},
      {make(2, 2, 0, 99.6), "类型:强烈 强度:强烈 模式:单次 时长:100ms"},
      {make(8, 9, 0, 0), "类型:错误 模式:单次"},
      {make(9, 1, 0, 0), " 强度:中等 模式:单次"},
      {make(3, 1, 2, 0, std::vector<double>{100, 50, 100}, 2),
       "类型:选择 强度:中等 模式:模式震动 频率:[100,50,100] 重复:2次"},
      {make(4, 1, 2, 0, std::nullopt, 0), "类型:冲击 强度:中等 模式:模式震动 重复:无限"},
      {make(5, 1, 1, 300, std::nullopt, 0), "类型:通知 强度:中等 模式:重复震动 重复:无限"},
      {make(6, 1, 1, 300, std::nullopt, 1), "类型:成功 强度:中等 模式:重复震动 重复:1次"},
      {make(7, 1, 1, 300, std::nullopt, -1), "类型:警告 强度:中等 模式:重复震动"},
      {make(7, 1, 5, 300), "类型:警告 强度:中等"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.config.text(), c.text);
    EXPECT_EQ(c.config.description(),
              format("<KVVibrateConfig: %p> %@", static_cast<const void*>(&c.config), c.text));
  }
}

TEST(KVVibrateConfigTest, TablesOfNamesAndParameters) {
  // The position in both tables is the type's value, so a new type needs an entry in each and a
  // higher loop bound.
  const std::vector<const char*> names = {"轻微", "中等", "强烈", "选择", "冲击",
                                          "通知", "成功", "警告", "错误"};
  const std::vector<double> sharpness = {0.25, 0.65, 1.0, 0.25, 0.65, 0.5, 0.5, 0.65, 1.0};
  for (int64_t type = 0; type < 9; ++type) {
    EXPECT_EQ(KVVibrateTypeName(type), names[type]);
    // Exact comparison of doubles works here since both sides come from the same literals.
    EXPECT_EQ(KVVibrateSharpness(type), sharpness[type]);
  }
  for (int64_t type : {-1, 9}) {
    EXPECT_EQ(KVVibrateTypeName(type), std::nullopt);
    EXPECT_EQ(KVVibrateSharpness(type), 0.5);
  }
  EXPECT_EQ(KVVibrateIntensityName(0), "轻微");
  EXPECT_EQ(KVVibrateIntensityName(1), "中等");
  EXPECT_EQ(KVVibrateIntensityName(2), "强烈");
  EXPECT_EQ(KVVibrateIntensityName(3), std::nullopt);
  EXPECT_EQ(KVVibrateIntensityName(-1), std::nullopt);
  EXPECT_EQ(KVVibrateHapticIntensity(0), 0.35);
  EXPECT_EQ(KVVibrateHapticIntensity(1), 0.65);
  EXPECT_EQ(KVVibrateHapticIntensity(2), 1.0);
  // Values outside the enum fall back to the medium intensity's 0.65.
  EXPECT_EQ(KVVibrateHapticIntensity(3), 0.65);
  EXPECT_EQ(KVVibrateHapticIntensity(-1), 0.65);
}

TEST(KVVibrateConfigTest, Results) {
  const auto success = KVVibrateResult::successWithVibrateId("vibrate_X_1");
  EXPECT_TRUE(success.success);
  EXPECT_EQ(success.vibrateId, "vibrate_X_1");
  EXPECT_EQ(success.errorCode, 0);
  EXPECT_EQ(success.description(), format("<KVVibrateResult: %p> 成功 vibrateId:vibrate_X_1",
                                          static_cast<const void*>(&success)));
  const auto failure = KVVibrateResult::failureWithCode(-1001, "震动配置无效");
  EXPECT_FALSE(failure.success);
  EXPECT_EQ(failure.vibrateId, "");
  EXPECT_EQ(failure.description(),
            format("<KVVibrateResult: %p> 失败 code:-1001 message:震动配置无效",
                   static_cast<const void*>(&failure)));
}

}  // namespace
}  // namespace orvane
