#include "sdk/analytics/notice/OVVersionTipAnnouncementManager.h"

#include <chrono>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/analytics/notice/OVVersionTipAnnouncementView.h"
#include "sdk/foundation/byname/OVATTManagerByName.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"

namespace orvane {

namespace {

namespace ui = platform::ui;
using platform::dispatch::mainQueue;

platform::dispatch::Duration seconds(double value) {
  return std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(value));
}

// The key window of the first foreground-active scene, else the application's first key window.
std::shared_ptr<ui::Window> keyWindow() {
  for (const auto& scene : ui::ApplicationWindows::connectedScenes()) {
    if (scene->activationState() == ui::SceneActivationState::ForegroundActive) {
      if (auto window = scene->keyWindow()) return window;
      break;
    }
  }
  return ui::ApplicationWindows::keyWindow();
}

}  // namespace

OVVersionTipAnnouncementManager::~OVVersionTipAnnouncementManager() {
  pending_.cancel();
  if (auto center = platform::NotificationCenter::existing()) center->removeObserver(observer_);
}

void OVVersionTipAnnouncementManager::didCreate() {
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      weak_from_this(), kATTDidCompleteNotification, nullptr,
      [weak = weak_from_this()](const platform::Notification&) {
        // The prompt's end may be posted from any thread; the schedule belongs to the main one.
        mainQueue().async([weak] {
          if (auto self = weak.lock()) self->scheduleVersionTipAnnouncementAfterATT();
        });
      });
}

void OVVersionTipAnnouncementManager::beginLaunchCycle() {
  ORVANE_ASSERT_MAIN_THREAD();
  hasShown_ = false;
  pending_.cancel();
}

bool OVVersionTipAnnouncementManager::isTrackingPromptPending() const {
  auto att = platform::ClassRegistry::instance<OVATTManagerByName>("OVATTManager");
  return att && att->isATTAvailable() && att->isATTNotDetermined();
}

void OVVersionTipAnnouncementManager::notifyStartupConfigApplied() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!KVSDKStartupConfigManager::sharedManager().isVersionTipEnabled()) return;
  if (isTrackingPromptPending()) return;  // the prompt's end schedules it
  scheduleVersionTipAnnouncementAfterATT();
}

void OVVersionTipAnnouncementManager::scheduleVersionTipAnnouncementAfterATT() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (hasShown_) return;
  pending_.cancel();
  pending_ = mainQueue().after(seconds(kDisplayDelaySeconds), [weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      self->pending_ = {};
      self->tryPresentVersionTipAnnouncement();
    }
  });
}

void OVVersionTipAnnouncementManager::tryPresentVersionTipAnnouncement() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (hasShown_) return;
  auto& switches = KVSDKStartupConfigManager::sharedManager();
  if (!switches.isVersionTipEnabled()) return;
  const auto message = switches.getVersionTipMessage();
  if (!message || message->empty()) return;
  auto window = keyWindow();
  if (!window) {
    // Kept in the pending slot, so a new launch cycle or a new schedule replaces it.
    pending_ = mainQueue().after(seconds(kRetryDelaySeconds), [weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        self->pending_ = {};
        self->tryPresentVersionTipAnnouncement();
      }
    });
    return;
  }
  auto view = OVVersionTipAnnouncementView::make(*message);
  view->presentInWindow(window);
  shownView_ = view;
  hasShown_ = true;
}

}  // namespace orvane
