#pragma once

#include <memory>
#include <string>

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Timer.h"
#include "sdk/ads/scenes/OVInterstitialShowTarget.h"
#include "sdk/facade/byname/OVInterstitialSceneManagerByName.h"

namespace orvane {

// Raises the interstitial scenes no game event triggers. Its working scene is the level wait
// ("SCENE_INTER_LEVEL_WAIT"): while the player is inside a level and has reported nothing for the
// strategy's "online_time" (else levelWaitInterval) seconds, a once-a-second check asks the show
// target to show that scene. The targets are held weakly; the IronSource one is preferred.
//
// The play-time scene has its timer and firing path, but nothing arms it: startPlayTimeTimer()
// is there for a caller that wants it. Main thread only (the timers run on the main queue).
class OVInterstitialSceneManager : public std::enable_shared_from_this<OVInterstitialSceneManager>,
                                   public platform::SharedInstance<OVInterstitialSceneManager>,
                                   public OVInterstitialSceneManagerByName {
 public:
  explicit OVInterstitialSceneManager(Key);
  ~OVInterstitialSceneManager();
  static OVInterstitialSceneManager& sharedManager();

  // Kept without owning them.
  void setIronSourceManager(std::shared_ptr<OVInterstitialShowTarget> manager) override;
  void setMaxManager(std::shared_ptr<OVInterstitialShowTarget> manager) override;

  void startSceneManagement() override;
  void stopSceneManagement();
  void setSceneManagerEnabled(bool enabled);
  void pauseAllTimers();
  void resumeAllTimers();
  void setLevelWaitInterval(double seconds);
  void setPlayTimeInterval(double seconds);

  void startLevelWaitTimer();
  void stopLevelWaitTimer();
  void resetLevelWaitTimer();
  void levelWaitTimerFired();  // levelWaitTimerFired:
  void triggerLevelWaitScene();

  void startPlayTimeTimer();
  void stopPlayTimeTimer();
  void resetPlayTimeTimer();
  void playTimeTimerFired();  // playTimeTimerFired:
  void triggerPlayTimeScene();

  bool sceneManagerEnabled() const { return sceneManagerEnabled_; }
  bool isTimersPaused() const { return isTimersPaused_; }
  double levelWaitInterval() const { return levelWaitInterval_; }
  double playTimeInterval() const { return playTimeInterval_; }
  bool isLevelWaitTimerRunning() const { return levelWaitTimer_.isActive(); }
  bool isPlayTimeTimerRunning() const { return playTimeTimer_.isActive(); }
  double levelWaitStartTime() const { return levelWaitStartTime_; }
  double playTimeStartTime() const { return playTimeStartTime_; }

 private:
  // The IronSource target when set, else the MAX one; none when neither lives.
  std::shared_ptr<OVInterstitialShowTarget> target() const;
  void raise(const std::string& scene);

  bool sceneManagerEnabled_ = true;
  bool isTimersPaused_ = false;
  std::weak_ptr<OVInterstitialShowTarget> ironSourceManager_;
  std::weak_ptr<OVInterstitialShowTarget> maxManager_;
  double playTimeInterval_ = 300.0;
  double levelWaitInterval_ = 180.0;
  platform::dispatch::Timer playTimeTimer_;
  platform::dispatch::Timer levelWaitTimer_;
  double playTimeStartTime_ = 0;
  double levelWaitStartTime_ = 0;
};

}  // namespace orvane
