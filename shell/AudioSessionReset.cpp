/*
 * Puts the audio session back in two steps, category first and activation second, where each step
 * answers an optional error that is logged and not handed to the caller.
 */
#include "shell/AudioSessionReset.h"

#include "platform/dispatch/QueueAssert.h"
#include "platform/system/AudioSession.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::shell {

void resetAudioSession() {
  ORVANE_ASSERT_MAIN_THREAD();
  using platform::AudioSession;
  auto& session = AudioSession::sharedInstance();
  if (auto error = session.setCategory(AudioSession::kCategoryAmbient, AudioSession::kModeDefault,
                                       AudioSession::kMixWithOthers)) {
    KVLogUtils::error(KVLogTagGeneral, "Error setting category: %@", error->description());
    // Stops here so that the session is not activated under settings that were refused.
    return;
  }
  if (auto error = session.setActive(true, AudioSession::kNotifyOthersOnDeactivation)) {
    KVLogUtils::error(KVLogTagGeneral, "Error activating session: %@", error->description());
  }
}

}  // namespace orvane::shell
