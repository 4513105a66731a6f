/*
 * Takes an application through start, hook, pause, resume and destruction, with the test
 * environment running queued turns and moving time on. The usual path is start(), then
 * runUntilIdle() for the start turn, then advance() for the frames. Results are read from the hook
 * count, the frame count and the lists EngineSandbox keeps, where the order of the entries shows
 * the order of the steps.
 */
#include "platform/engine/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Bindings.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FrameScheduler.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/system/Screen.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::engine {
namespace {

using namespace std::chrono_literals;

// Writes its hook into the same call list as the engine's parts, so a test can see that the resets
// came first. onHook runs before answer is read.
class TestApplication : public Application {
 public:
  TestApplication(int32_t width, int32_t height) : Application("Test Game", width, height) {}

  bool applicationDidFinishLaunching() override {
    EngineSandbox::record("start hook");
    ++hooks;
    if (onHook) onHook();
    return answer;
  }

  int hooks = 0;
  bool answer = true;
  std::function<void()> onHook;
};

class EngineApplicationTest : public orvane::test::OrvaneTest {
 protected:
  // Log lines are still recorded with the echo off, so logLines() can be checked.
  void SetUp() override { EngineSandbox::setEchoesLog(false); }

  // The calls recorded from now on.
  std::vector<std::string> callsSince(size_t from) {
    // calls() returns a copy, so both iterators must come from this one vector. from must not
    // exceed its size, which holds as long as the list is not cleared in between.
    auto calls = EngineSandbox::calls();
    return {calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end()};
  }
};

TEST_F(EngineApplicationTest, MakesItsViewForThePixelSizeAtTheScreensScale) {
  const double scale = Screen::mainScreen().scale();
  // The size is given in pixels: at scale 3 it would be 1170 × 2532, which the view turns back
  // into 390 × 844 points.
  TestApplication app(static_cast<int32_t>(390 * scale), static_cast<int32_t>(844 * scale));
  EXPECT_EQ(app.name(), "Test Game");
  EXPECT_EQ(app.getView()->frame(), (Rect{{0, 0}, {390, 844}}));
  EXPECT_EQ(app.getView()->contentScaleFactor(), scale);
  EXPECT_EQ(app.getView()->className(), "EngineView");
  EXPECT_EQ(Application::getInstance(), &app);
  EXPECT_FALSE(app.isMultitouch());
  app.setMultitouch(true);
  EXPECT_TRUE(app.isMultitouch());
  EXPECT_TRUE(app.getView()->isMultipleTouchEnabled());
}

TEST_F(EngineApplicationTest, StartReturnsAtOnceAndResetsThenCallsTheHookOnALaterTurn) {
  TestApplication app(300, 600);
  // A script engine and a frame callback left from before are reset by the start.
  ScriptEngine::getInstance().start();
  int stale = 0;
  FrameScheduler::getInstance().schedule("stale", [&](double) { ++stale; });
  // Counted after the script engine's own start, so that whatever it recorded stays out of the
  // comparison.
  const size_t before = EngineSandbox::calls().size();

  app.start();
  EXPECT_EQ(app.hooks, 0);
  EXPECT_EQ(callsSince(before), (std::vector<std::string>{"Application::start"}));
  env.runUntilIdle();
  EXPECT_EQ(app.hooks, 1);
  EXPECT_EQ(callsSince(before),
            (std::vector<std::string>{"Application::start", "ScriptEngine::cleanup",
                                      "AutoreleasePool::clear", "start hook"}));
  EXPECT_FALSE(ScriptEngine::getInstance().isValid());
  EXPECT_FALSE(FrameScheduler::getInstance().isScheduled("stale"));
  // A callback still scheduled would be run by the frames of this second.
  env.advance(1s);
  EXPECT_EQ(stale, 0);
}

TEST_F(EngineApplicationTest, WaitsForTheViewBeforeTheHook) {
  TestApplication app(300, 600);
  EngineSandbox::setViewReady(false);
  app.start();
  env.runUntilIdle();
  // About 30 looks at the view, one per frame interval, each finding it not ready and posting the
  // next.
  env.advance(500ms);
  EXPECT_EQ(app.hooks, 0);
  EngineSandbox::setViewReady(true);
  // The next look is at most one interval away, so this is enough to reach the hook.
  env.advance(Application::kFrameInterval);
  EXPECT_EQ(app.hooks, 1);
  // The ready view ends the chain of looks; a further second shows that the hook is not called
  // again.
  env.advance(1s);
  EXPECT_EQ(app.hooks, 1);
}

TEST_F(EngineApplicationTest, TheFrameLoopRunsAtSixtyHertzOnlyAfterTheHookAnswersTrue) {
  TestApplication app(300, 600);
  std::vector<double> steps;
  app.onHook = [&] {
    // Scheduled inside the hook because the start turn clears the scheduler just before it; a
    // probe scheduled ahead of start() would be dropped.
    FrameScheduler::getInstance().schedule("probe", [&](double dt) { steps.push_back(dt); });
  };
  app.start();
  EXPECT_FALSE(app.isLoopStarted());
  env.runUntilIdle();
  EXPECT_TRUE(app.isLoopRunning());
  env.advance(1s);
  EXPECT_EQ(app.frameCount(), 60u);
  ASSERT_EQ(steps.size(), 60u);
  // The tolerance takes up the rounding of the interval.
  EXPECT_NEAR(steps.front(), 1.0 / 60, 1e-6);
}

TEST_F(EngineApplicationTest, AHookAnsweringFalseStartsNoLoop) {
  TestApplication app(300, 600);
  app.answer = false;
  app.start();
  env.runUntilIdle();
  env.advance(1s);
  EXPECT_EQ(app.hooks, 1);
  EXPECT_FALSE(app.isLoopStarted());
  EXPECT_EQ(app.frameCount(), 0u);
  EXPECT_EQ(EngineSandbox::logLines(),
            (std::vector<std::string>{
                "Application: the start hook failed; the frame loop does not start"}));
}

TEST_F(EngineApplicationTest, PauseAndResumeAreRecordedAndStopTheLoop) {
  TestApplication app(300, 600);
  app.start();
  env.runUntilIdle();
  env.advance(500ms);
  EXPECT_EQ(app.frameCount(), 30u);
  const size_t before = EngineSandbox::calls().size();
  EventDispatcher::dispatchOnPauseEvent();
  env.advance(1s);
  EXPECT_EQ(app.frameCount(), 30u);
  EXPECT_FALSE(app.isLoopRunning());
  EventDispatcher::dispatchOnResumeEvent();
  env.advance(500ms);
  // 30 frames before the pause and 30 after it; the paused second adds none.
  EXPECT_EQ(app.frameCount(), 60u);
  EXPECT_EQ(callsSince(before),
            (std::vector<std::string>{"EventDispatcher::dispatchOnPauseEvent",
                                      "EventDispatcher::dispatchOnResumeEvent"}));
}

TEST_F(EngineApplicationTest, APauseBeforeTheStartHoldsTheLoopUntilTheResume) {
  TestApplication app(300, 600);
  app.start();
  // The start turn is still queued here. It calls the hook and marks the loop as started but arms
  // no timer, and the resume does that.
  EventDispatcher::dispatchOnPauseEvent();
  env.runUntilIdle();
  EXPECT_EQ(app.hooks, 1);
  env.advance(1s);
  EXPECT_EQ(app.frameCount(), 0u);
  EventDispatcher::dispatchOnResumeEvent();
  env.advance(1s);
  EXPECT_EQ(app.frameCount(), 60u);
}

TEST_F(EngineApplicationTest, TheFrameLoopRunsTheScriptsTimers) {
  TestApplication app(300, 600);
  app.onHook = [] {
    auto& engine = ScriptEngine::getInstance();
    engine.addRegisterCallback(&jsb_register_global_variables);
    engine.start();
    engine.evaluate("var ticks = 0; setInterval(function () { ticks++; }, 250);");
  };
  app.start();
  env.runUntilIdle();
  // Due at 250, 500, 750 and 1000 ms: the frame after 1000 ms runs the fourth.
  env.advance(1s + Application::kFrameInterval);
  EXPECT_EQ(ScriptEngine::getInstance().evaluate("ticks").value, Json(4));
  // Paused, the timers wait; the missed ticks merge into one at the resume.
  EventDispatcher::dispatchOnPauseEvent();
  env.advance(1s);
  EXPECT_EQ(ScriptEngine::getInstance().evaluate("ticks").value, Json(4));
  EventDispatcher::dispatchOnResumeEvent();
  env.advance(Application::kFrameInterval);
  // One more tick, not four, although a 250 ms interval fits four times into the paused second.
  EXPECT_EQ(ScriptEngine::getInstance().evaluate("ticks").value, Json(5));
}

TEST_F(EngineApplicationTest, AnApplicationThatGoesStopsItsLoopAndItsStart) {
  auto app = std::make_unique<TestApplication>(300, 600);
  app->start();
  // This is unique_ptr's reset(), which destroys the application; the start turn is still queued
  // and finds its Loop gone. Had it gone on, the cleanup and the pool's clearing would show in the
  // calls below.
  app.reset();
  env.runUntilIdle();
  env.advance(1s);
  EXPECT_EQ(Application::getInstance(), nullptr);
  EXPECT_EQ(EngineSandbox::calls(), (std::vector<std::string>{"Application::start"}));
}

}  // namespace
}  // namespace orvane::platform::engine
