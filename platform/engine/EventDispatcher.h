#pragma once

namespace orvane::platform::engine {

// The engine's event dispatcher, for the application's pause and resume: each event is recorded
// ("EventDispatcher::dispatchOnPauseEvent", "EventDispatcher::dispatchOnResumeEvent") and stops
// or restarts the running application's frame loop. Main thread only.
class EventDispatcher {
 public:
  static void dispatchOnPauseEvent();
  static void dispatchOnResumeEvent();
};

}  // namespace orvane::platform::engine
