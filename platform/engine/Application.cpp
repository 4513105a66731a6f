/*
 * Runs an application's start and its frame loop as turns of the main queue. start() posts a turn
 * that either posts itself again one frame later, while the view is not ready, or resets the
 * engine's parts, calls the hook and arms a repeating timer. Each tick of that timer hands the
 * elapsed seconds to the frame scheduler. Turns and ticks hold the shared Loop weakly and check
 * its application pointer, which the destructor nulls, so a late one does nothing.
 */
#include "platform/engine/Application.h"

#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/Timer.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/FrameScheduler.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/system/Screen.h"

namespace orvane::platform::engine {

// What posted turns and the frame timer reach; the application leaves it when it goes.
struct Application::Loop {
  Application* application = nullptr;
  bool started = false;
  bool paused = false;
  uint64_t frames = 0;
  dispatch::Duration lastFrame{};
  dispatch::Timer timer;
};

namespace {

// The application object of the process run.
struct ApplicationRun : SharedInstance<ApplicationRun> {
  Application* current = nullptr;
};

void arm(const std::shared_ptr<Application::Loop>& loop);

void tick(const std::weak_ptr<Application::Loop>& weak) {
  auto loop = weak.lock();
  if (!loop || !loop->application || loop->paused) return;
  const dispatch::Duration now = Clock::monotonic();
  // The step is measured, not fixed: ticks at 1.000 s and 1.050 s give 0.05, not 1/60.
  const double seconds = std::chrono::duration<double>(now - loop->lastFrame).count();
  loop->lastFrame = now;
  ++loop->frames;
  FrameScheduler::getInstance().update(seconds);
}

void arm(const std::shared_ptr<Application::Loop>& loop) {
  // Starting the clock here keeps the time spent paused or in the hook out of the first step.
  loop->lastFrame = Clock::monotonic();
  // The timer is a member of the Loop, so a strong capture would make the Loop keep itself alive.
  std::weak_ptr<Application::Loop> weak = loop;
  loop->timer = dispatch::Timer::repeating(dispatch::mainQueue(), Application::kFrameInterval,
                                           [weak] { tick(weak); });
}

}  // namespace

Application::Application(std::string name, int32_t width, int32_t height)
    : name_(std::move(name)), width_(width), height_(height), loop_(std::make_shared<Loop>()) {
  ORVANE_ASSERT_MAIN_THREAD();
  loop_->application = this;
  view_ = Application::onCreateView(width, height);
  ApplicationRun::ref().current = this;
}

Application::~Application() {
  loop_->application = nullptr;
  loop_->timer.cancel();
  // When a newer application has registered itself since, current points to that one and stays.
  if (auto run = ApplicationRun::existing(); run && run->current == this) run->current = nullptr;
}

Application* Application::getInstance() {
  auto run = ApplicationRun::existing();
  return run ? run->current : nullptr;
}

std::shared_ptr<EngineView> Application::onCreateView(int32_t width, int32_t height) {
  const double scale = Screen::mainScreen().scale();
  // Pixels become points: 1170 pixels at scale 3 give a width of 390.
  auto view = std::make_shared<EngineView>(Rect{{0, 0}, {width / scale, height / scale}});
  view->setContentScaleFactor(scale);
  return view;
}

void Application::setMultitouch(bool enabled) {
  ORVANE_ASSERT_MAIN_THREAD();
  view_->setMultipleTouchEnabled(enabled);
}

bool Application::isMultitouch() const { return view_->isMultipleTouchEnabled(); }

void Application::start() {
  ORVANE_ASSERT_MAIN_THREAD();
  EngineSandbox::record("Application::start");
  postStartTurn(false);
}

void Application::postStartTurn(bool waitForView) {
  std::weak_ptr<Loop> weak = loop_;
  auto turn = [weak] {
    auto loop = weak.lock();
    if (loop && loop->application) loop->application->startTurn();
  };
  if (waitForView) {
    dispatch::mainQueue().after(kFrameInterval, std::move(turn));
  } else {
    dispatch::mainQueue().async(std::move(turn));
  }
}

void Application::startTurn() {
  // Of two start() calls in a row, the second turn ends here once the first has started the loop.
  // After a hook that answered false the flag is down again, so another start() repeats the reset
  // and the hook.
  if (loop_->started) return;
  if (!EngineSandbox::isViewReady()) {
    postStartTurn(true);
    return;
  }
  reset();
  loop_->started = true;
  auto loop = loop_;  // the hook may destroy this application
  if (!applicationDidFinishLaunching()) {
    loop->started = false;
    log("Application: the start hook failed; the frame loop does not start");
    return;
  }
  // A pause that came before or during the hook leaves the timer unarmed; resumeLoop() arms it
  // then, as started is already true.
  if (loop->application && !loop->paused) arm(loop);
}

void Application::reset() {
  auto& scheduler = FrameScheduler::getInstance();
  scheduler.removeAllFunctionsToBePerformedInCocosThread();
  scheduler.unscheduleAll();
  ScriptEngine::getInstance().cleanup();
  PoolManager::getInstance().getCurrentPool().clear();
}

bool Application::isLoopStarted() const { return loop_->started; }

bool Application::isLoopRunning() const { return loop_->started && !loop_->paused; }

uint64_t Application::frameCount() const { return loop_->frames; }

void Application::pauseLoop() {
  ORVANE_ASSERT_MAIN_THREAD();
  loop_->paused = true;
  loop_->timer.cancel();
}

void Application::resumeLoop() {
  ORVANE_ASSERT_MAIN_THREAD();
  // A running loop keeps its timer and its lastFrame.
  if (!loop_->paused) return;
  loop_->paused = false;
  if (loop_->started) arm(loop_);
}

}  // namespace orvane::platform::engine
