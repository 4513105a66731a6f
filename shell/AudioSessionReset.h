#pragma once

namespace orvane::shell {

// After an ad has played: the game's sound goes back to ambient (mode default, mixing with other
// audio) and the session is activated again, telling other audio when it is deactivated. A
// refused category is logged ("Error setting category: %@") and nothing more is tried; a refused
// activation is logged ("Error activating session: %@"). Main thread only.
void resetAudioSession();

}  // namespace orvane::shell
