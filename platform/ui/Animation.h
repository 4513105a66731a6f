#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::platform::ui {

// One animation a view class method ran, as a test asks after it (seconds).
struct Animation {
  double duration = 0;
  double delay = 0;
  uint64_t options = 0;
  std::optional<double> springDamping;  // spring animations only
  std::optional<double> springVelocity;

  bool operator==(const Animation&) const = default;
};

// The animations of this process run, in order. Main thread only.
class AnimationLog {
 public:
  static void record(Animation animation);
  static std::vector<Animation> animations();
  static void clear();
};

}  // namespace orvane::platform::ui
