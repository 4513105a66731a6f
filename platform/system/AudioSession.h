#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"

namespace orvane::platform {

// The application's audio session (AVAudioSession): how its sound mixes with other audio, and
// whether it is active. The setting belongs to the process run; what the system answers (and the
// calls it saw) to the sandbox. Main thread only, like the callers; the sandbox is safe anywhere.
class AudioSession : public SharedInstance<AudioSession> {
 public:
  static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
  static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
  static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
  static constexpr const char* kModeDefault = "AVAudioSessionModeDefault";
  // Category options.
  static constexpr uint64_t kMixWithOthers = 1;
  static constexpr uint64_t kDuckOthers = 2;
  // Activation options.
  static constexpr uint64_t kNotifyOthersOnDeactivation = 1;

  static AudioSession& sharedInstance();

  // None on success; the session keeps its former setting when the system refuses.
  std::optional<Error> setCategory(const std::string& category, const std::string& mode,
                                   uint64_t options);  // setCategory:mode:options:error:
  std::optional<Error> setActive(bool active,
                                 uint64_t options = 0);  // setActive:withOptions:error:

  const std::string& category() const { return category_; }
  const std::string& mode() const { return mode_; }
  uint64_t categoryOptions() const { return categoryOptions_; }
  bool isActive() const { return active_; }

  struct Sandbox {
    // One call the application made, with what the system answered.
    struct Call {
      enum class Kind { SetCategory, SetActive };
      Kind kind = Kind::SetCategory;
      std::string category;  // SetCategory
      std::string mode;      // SetCategory
      bool active = false;   // SetActive
      uint64_t options = 0;
      bool failed = false;
    };

    // The system refuses the calls with these errors; none: they succeed.
    static void setCategoryError(std::optional<Error> error);
    static void setActivationError(std::optional<Error> error);
    static std::vector<Call> calls();
    // No errors, no calls.
    static void reset();
  };

 private:
  std::string category_ = kCategorySoloAmbient;
  std::string mode_ = kModeDefault;
  uint64_t categoryOptions_ = 0;
  bool active_ = false;
};

}  // namespace orvane::platform
