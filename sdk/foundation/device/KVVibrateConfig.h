#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Feedback types, with a name, the feedback the generators play and a Core Haptics sharpness.
using KVVibrateType = int64_t;
enum : int64_t {
  KVVibrateTypeLight = 0,      // light impact
  KVVibrateTypeMedium = 1,     // medium impact
  KVVibrateTypeHeavy = 2,      // heavy impact and the vibration sound
  KVVibrateTypeSelection = 3,  // selection change
  KVVibrateTypeImpact = 4,     // impact by intensity
  KVVibrateTypeNotification = 5,
  KVVibrateTypeSuccess = 6,
  KVVibrateTypeWarning = 7,
  KVVibrateTypeError = 8,
};

using KVVibrateIntensity = int64_t;
enum : int64_t {
  KVVibrateIntensityLight = 0,
  KVVibrateIntensityMedium = 1,
  KVVibrateIntensityStrong = 2,
};

using KVVibrateMode = int64_t;
enum : int64_t {
  KVVibrateModeSingle = 0,
  KVVibrateModeRepeat = 1,   // a buzz every `duration` milliseconds
  KVVibrateModePattern = 2,  // alternating buzz and pause lengths
};

// The names the descriptions use; none outside the tables.
std::optional<std::string> KVVibrateTypeName(KVVibrateType type);
std::optional<std::string> KVVibrateIntensityName(KVVibrateIntensity intensity);
// Core Haptics parameters of a precise buzz.
double KVVibrateSharpness(KVVibrateType type);
double KVVibrateHapticIntensity(KVVibrateIntensity intensity);

// One vibration request. Times in milliseconds. repeatCount (repeat and pattern modes): 0
// endless, N above 0 that many, a negative value once.
struct KVVibrateConfig {
  KVVibrateType type = KVVibrateTypeLight;
  KVVibrateIntensity intensity = KVVibrateIntensityMedium;
  KVVibrateMode mode = KVVibrateModeSingle;
  double duration = 0;  // one buzz; in repeat mode also the interval
  std::optional<std::vector<double>> pattern;
  int64_t repeatCount = -1;

  static KVVibrateConfig configWithDuration(double duration);  // configWithDuration:
  static KVVibrateConfig configWithType(KVVibrateType type,
                                        KVVibrateIntensity intensity);  // configWithType:intensity:
  static KVVibrateConfig configWithPattern(std::vector<double> pattern,
                                           int64_t repeatCount);  // configWithPattern:repeatCount:

  // A single buzz needs a duration or a type other than 0; a pattern needs at least one element
  // and none below 0; other modes pass.
  bool isValid() const;
  // "类型:中等 强度:中等 模式:单次 时长:200ms" and the like.
  std::string text() const;
  // "<KVVibrateConfig: 0x…> " and the text.
  std::string description() const;
};

// What a start answers at once, and what a completion hears.
struct KVVibrateResult {
  bool success = false;
  std::string vibrateId;
  int64_t errorCode = 0;
  std::string errorMessage;

  static KVVibrateResult successWithVibrateId(std::string vibrateId);  // successWithVibrateId:
  static KVVibrateResult failureWithCode(int64_t code,
                                         std::string message);  // failureWithCode:message:
  std::string description() const;
};

}  // namespace orvane
