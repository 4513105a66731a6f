#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dispatch/Queue.h"
#include "platform/ui/View.h"

namespace orvane::platform::engine {

// The view the engine renders into. Nothing is drawn; it is the root view controller's view.
class EngineView : public ui::View {
 public:
  using View::View;
  std::string className() const override { return "EngineView"; }

  bool isMultipleTouchEnabled() const { return multipleTouch_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouch_ = enabled; }

 private:
  bool multipleTouch_ = false;
};

// The engine's application object (cocos2d::Application): a name, a size in pixels and the
// rendering view it makes for that size, and the frame loop.
//
// start() returns at once. On a later turn of the main queue the engine waits for its view
// (while the sandbox says it is not ready, it looks again one frame later), then resets its
// parts (the frame scheduler, the script engine, the autorelease pool) and calls the start hook
// applicationDidFinishLaunching(); only when the hook answers true does the frame loop start: a
// 60 Hz repeating timer on the main run loop that updates the frame scheduler (which runs the
// script's timers). The engine's pause and resume events stop and restart the loop.
//
// One application object per process run. Main thread only.
class Application {
 public:
  static constexpr dispatch::Duration kFrameInterval =
      std::chrono::duration_cast<dispatch::Duration>(std::chrono::seconds(1)) / 60;

  // Makes the rendering view (onCreateView) of width × height pixels at the main screen's scale.
  Application(std::string name, int32_t width, int32_t height);
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application object of this run while it lives, or null.
  static Application* getInstance();

  // The start hook; the frame loop starts when it answers true.
  virtual bool applicationDidFinishLaunching() { return true; }
  virtual void onPause() {}
  virtual void onResume() {}

  void setMultitouch(bool enabled);
  bool isMultitouch() const;
  void start();

  const std::string& name() const { return name_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  std::shared_ptr<EngineView> getView() const { return view_; }

  // Whether the frame loop runs (started and not paused), and the frames it has run.
  bool isLoopRunning() const;
  bool isLoopStarted() const;
  uint64_t frameCount() const;

  // The engine's pause and resume events (EventDispatcher) stop and restart the loop.
  void pauseLoop();
  void resumeLoop();

  struct Loop;

 protected:
  // Makes the rendering view; the constructor calls it.
  virtual std::shared_ptr<EngineView> onCreateView(int32_t width, int32_t height);

 private:
  void postStartTurn(bool waitForView);
  void startTurn();
  void reset();

  std::string name_;
  int32_t width_;
  int32_t height_;
  std::shared_ptr<EngineView> view_;
  std::shared_ptr<Loop> loop_;
};

}  // namespace orvane::platform::engine
