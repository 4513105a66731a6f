#pragma once

#include <cstdint>

namespace orvane::platform {

// The numbers are the platform's.
enum class ImpactFeedbackStyle : int { Light = 0, Medium = 1, Heavy = 2, Soft = 3, Rigid = 4 };
enum class NotificationFeedbackType : int { Success = 0, Warning = 1, Error = 2 };

// The system's feedback generators (UIImpactFeedbackGenerator, UISelectionFeedbackGenerator,
// UINotificationFeedbackGenerator): each call is recorded in HapticsSandbox. They play on any
// phone; a pad plays nothing but records the same. Main thread only.
class ImpactFeedbackGenerator {
 public:
  explicit ImpactFeedbackGenerator(ImpactFeedbackStyle style) : style_(style) {}  // initWithStyle:
  ImpactFeedbackStyle style() const { return style_; }
  void prepare();
  void impactOccurred();

 private:
  ImpactFeedbackStyle style_;
};

class SelectionFeedbackGenerator {
 public:
  void prepare();
  void selectionChanged();
};

class NotificationFeedbackGenerator {
 public:
  void prepare();
  void notificationOccurred(NotificationFeedbackType type);
};

// The system sound that vibrates the phone.
inline constexpr uint32_t kSystemSoundVibrate = 4095;

// AudioServicesPlaySystemSound.
void playSystemSound(uint32_t soundID);

}  // namespace orvane::platform
