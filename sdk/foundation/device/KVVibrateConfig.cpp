/*
 * Builds vibration requests and results, checks a request before it is played, and turns both into
 * readable text. The name lookups answer nothing for values outside their tables, and text()
 * leaves such a part out instead of failing. The makers fill in their own fields, keep the struct
 * defaults for the rest and check nothing, so isValid() is the gate to apply afterwards.
 */
#include "sdk/foundation/device/KVVibrateConfig.h"

#include <algorithm>
#include <utility>

#include "platform/base/Description.h"
#include "platform/base/Json.h"
#include "platform/base/format.h"

namespace orvane {

std::optional<std::string> KVVibrateTypeName(KVVibrateType type) {
  switch (type) {
    case KVVibrateTypeLight:
      return "轻微";
    case KVVibrateTypeMedium:
      return "中等";
    case KVVibrateTypeHeavy:
      return "强烈";
    case KVVibrateTypeSelection:
      return "选择";
    case KVVibrateTypeImpact:
      return "冲击";
    case KVVibrateTypeNotification:
      return "通知";
    case KVVibrateTypeSuccess:
      return "成功";
    case KVVibrateTypeWarning:
      return "警告";
    case KVVibrateTypeError:
      return "错误";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> KVVibrateIntensityName(KVVibrateIntensity intensity) {
  switch (intensity) {
    case KVVibrateIntensityLight:
      return "轻微";
    case KVVibrateIntensityMedium:
      return "中等";
    case KVVibrateIntensityStrong:
      return "强烈";
    default:
      return std::nullopt;
  }
}

double KVVibrateSharpness(KVVibrateType type) {
  switch (type) {
    case KVVibrateTypeLight:
    case KVVibrateTypeSelection:
      return 0.25;
    case KVVibrateTypeMedium:
    case KVVibrateTypeImpact:
    case KVVibrateTypeWarning:
      return 0.65;
    case KVVibrateTypeHeavy:
    case KVVibrateTypeError:
      return 1.0;
    default:  // notification, success and unknown types
      return 0.5;
  }
}

double KVVibrateHapticIntensity(KVVibrateIntensity intensity) {
  switch (intensity) {
    case KVVibrateIntensityLight:
      return 0.35;
    case KVVibrateIntensityStrong:
      return 1.0;
    // Medium has no case of its own: it shares 0.65 with unknown values.
    default:
      return 0.65;
  }
}

namespace {

// "[100,50,100]": each length as its number's own text.
std::string patternText(const std::vector<double>& pattern) {
  std::string text = "[";
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i > 0) text += ",";
    text += description(Json(pattern[i]));
  }
  return text + "]";
}

}  // namespace

KVVibrateConfig KVVibrateConfig::configWithDuration(double duration) {
  KVVibrateConfig config;
  // The type stays 0, so the result passes isValid() only with a duration above 0: 250 passes, 0
  // doesn't.
  config.duration = duration;
  config.mode = KVVibrateModeSingle;
  return config;
}

KVVibrateConfig KVVibrateConfig::configWithType(KVVibrateType type, KVVibrateIntensity intensity) {
  KVVibrateConfig config;
  // duration stays 0, so a config made here with type 0 fails isValid(), while type 7 passes.
  config.type = type;
  config.intensity = intensity;
  config.mode = KVVibrateModeSingle;
  return config;
}

KVVibrateConfig KVVibrateConfig::configWithPattern(std::vector<double> pattern,
                                                   int64_t repeatCount) {
  KVVibrateConfig config;
  config.pattern = std::move(pattern);
  config.repeatCount = repeatCount;
  config.mode = KVVibrateModePattern;
  return config;
}

bool KVVibrateConfig::isValid() const {
  switch (mode) {
    case KVVibrateModeSingle:
      // Type 0 doubles as the default, so it counts as a request only together with a positive
      // duration. With another type a zero or negative duration passes, and text() then leaves the
      // duration out.
      return duration > 0 || type != KVVibrateTypeLight;
    case KVVibrateModePattern:
      // The optional is tested before it is dereferenced. An element of 0 is allowed, so {100, 0,
      // 100} passes and {100, -5} fails.
      return pattern && !pattern->empty() &&
             std::none_of(pattern->begin(), pattern->end(), [](double each) { return each < 0; });
    default:
      return true;
  }
}

std::string KVVibrateConfig::text() const {
  std::string text;
  if (auto name = KVVibrateTypeName(type)) text += format("类型:%@", *name);
  // The space belongs to the part that follows it, so with an unknown type the text starts with a
  // space.
  if (auto name = KVVibrateIntensityName(intensity)) text += format(" 强度:%@", *name);
  switch (mode) {
    case KVVibrateModeSingle:
      text += " 模式:单次";
      // %.0f rounds to whole milliseconds, so 99.6 is shown as 100ms.
      if (duration > 0) text += format(" 时长:%.0fms", duration);
      // Returning here keeps repeatCount out of the text of a single buzz; the pattern and repeat
      // modes break to reach it below.
      return text;
    case KVVibrateModePattern:
      text += " 模式:模式震动";
      if (pattern) text += format(" 频率:%@", patternText(*pattern));
      break;
    case KVVibrateModeRepeat:
      text += " 模式:重复震动";
      break;
    default:
      return text;
  }
  // 0 means endless and gets its own wording; a negative count such as the default -1 adds
  // nothing.
  if (repeatCount == 0) {
    text += " 重复:无限";
  } else if (repeatCount >= 1) {
    text += format(" 重复:%ld次", repeatCount);
  }
  return text;
}

std::string KVVibrateConfig::description() const {
  return format("<%@: %p> %@", "KVVibrateConfig", static_cast<const void*>(this), text());
}

KVVibrateResult KVVibrateResult::successWithVibrateId(std::string vibrateId) {
  KVVibrateResult result;
  result.success = true;
  result.vibrateId = std::move(vibrateId);
  result.errorCode = 0;
  return result;
}

KVVibrateResult KVVibrateResult::failureWithCode(int64_t code, std::string message) {
  // success keeps its default false and vibrateId stays empty.
  KVVibrateResult result;
  result.errorCode = code;
  result.errorMessage = std::move(message);
  return result;
}

std::string KVVibrateResult::description() const {
  const void* self = static_cast<const void*>(this);
  if (success) return format("<%@: %p> 成功 vibrateId:%@", "KVVibrateResult", self, vibrateId);
  return format("<%@: %p> 失败 code:%ld message:%@", "KVVibrateResult", self, errorCode,
                errorMessage);
}

}  // namespace orvane
