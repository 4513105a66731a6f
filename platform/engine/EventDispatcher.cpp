/*
 * Turns the application's pause and resume into a recorded call followed by stopping or restarting
 * the frame loop. The record is made even when no application exists, in which case nothing else
 * happens.
 */
#include "platform/engine/EventDispatcher.h"

#include "platform/dispatch/QueueAssert.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineSandbox.h"

namespace orvane::platform::engine {

void EventDispatcher::dispatchOnPauseEvent() {
  ORVANE_ASSERT_MAIN_THREAD();
  EngineSandbox::record("EventDispatcher::dispatchOnPauseEvent");
  if (auto* application = Application::getInstance()) application->pauseLoop();
}

void EventDispatcher::dispatchOnResumeEvent() {
  ORVANE_ASSERT_MAIN_THREAD();
  EngineSandbox::record("EventDispatcher::dispatchOnResumeEvent");
  if (auto* application = Application::getInstance()) application->resumeLoop();
}

}  // namespace orvane::platform::engine
