/*
 * Tracks the native ad views on screen by slot and relays native ad callbacks to whatever delegate
 * target_ returns at that moment. beginRequest has to come before keepContainer, because it clears
 * the current view that keepContainer sets. The same view is then reachable two ways: through its
 * slot, for replacement or removal by position, and as the current one, for a failed load. Both
 * references are weak, so a view that has already been freed is skipped.
 */
#include "sdk/facade/core/OVNativeAdForwarder.h"

#include "platform/base/RespondsTo.h"
#include "platform/ui/View.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagNative;
constexpr const char* kDidFailToLoad = "ovAdManager:didFailToLoadNativeForScene:error:";

}  // namespace

void OVNativeAdForwarder::beginRequest() {
  // Only the reference goes: the earlier request's view stays on screen and under its slot, out of
  // reach of the new request's failure.
  current_.reset();
  currentFailed_ = false;
}

void OVNativeAdForwarder::removeContainerAt(uint64_t position) {
  const auto found = containers_.find(slotOf(position));
  if (found == containers_.end()) return;
  // The lock fails when the view has already been freed; the stale entry is erased below all the
  // same.
  if (auto container = found->second.lock()) {
    container->removeFromSuperview();
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 移除该位置之前的原生广告容器: %@",
                     slotOf(position) == 0 ? "top" : "bottom");
  }
  containers_.erase(found);
}

void OVNativeAdForwarder::keepContainer(uint64_t position,
                                        const std::shared_ptr<platform::ui::View>& container) {
  // This replaces the slot's reference without touching the screen, so an older view of that slot
  // has to go through removeContainerAt first.
  containers_[slotOf(position)] = container;
  current_ = container;
}

void OVNativeAdForwarder::removeAllContainers() {
  for (auto& [slot, weak] : containers_) {
    if (auto container = weak.lock()) container->removeFromSuperview();
  }
  containers_.clear();
  current_.reset();
}

std::shared_ptr<platform::ui::View> OVNativeAdForwarder::containerAt(uint64_t position) const {
  const auto found = containers_.find(slotOf(position));
  // Null means either that the slot was never filled or that its view has been freed.
  return found == containers_.end() ? nullptr : found->second.lock();
}

bool OVNativeAdForwarder::respondsToSelector(std::string_view selector) const {
  // The failure is always heard: it takes the container down.
  if (selector == kDidFailToLoad) return true;
  // Selectors of other ad formats stop at this list, before the application's delegate is asked.
  static const platform::RespondsTo forwarded{
      "ovAdManager:didLoadNativeForScene:adId:",  "ovAdManager:willShowNativeForScene:adId:",
      "ovAdManager:didShowNativeForScene:adId:",  "ovAdManager:didFailToShowNativeForScene:error:",
      "ovAdManager:didClickNativeForScene:adId:", "ovAdManager:didHideNativeForScene:adId:"};
  if (!forwarded(selector)) return false;
  const std::shared_ptr<OVAdDelegate> target = target_ ? target_() : nullptr;
  return target && target->respondsToSelector(selector);
}

void OVNativeAdForwarder::didFailToLoadNativeForScene(Sender sender, const std::string& scene,
                                                      const Error& error) {
  // Set even when there is no container yet: a failure that arrives before keepContainer leaves
  // nothing to remove, and this flag is then its only trace.
  currentFailed_ = true;
  if (auto container = current_.lock()) {
    container->removeFromSuperview();
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 原生广告加载失败，移除容器: %@", scene);
  }
  current_.reset();
  // The application hears last, so a new request it starts from this callback does not have its
  // own state cleared by the lines above.
  forward(kDidFailToLoad,
          [&](OVAdDelegate& d) { d.didFailToLoadNativeForScene(sender, scene, error); });
}

void OVNativeAdForwarder::didLoadNativeForScene(Sender sender, const std::string& scene,
                                                const std::string& adId) {
  forward("ovAdManager:didLoadNativeForScene:adId:",
          [&](OVAdDelegate& d) { d.didLoadNativeForScene(sender, scene, adId); });
}

void OVNativeAdForwarder::willShowNativeForScene(Sender sender, const std::string& scene,
                                                 const std::string& adId) {
  forward("ovAdManager:willShowNativeForScene:adId:",
          [&](OVAdDelegate& d) { d.willShowNativeForScene(sender, scene, adId); });
}

void OVNativeAdForwarder::didShowNativeForScene(Sender sender, const std::string& scene,
                                                const std::string& adId) {
  forward("ovAdManager:didShowNativeForScene:adId:",
          [&](OVAdDelegate& d) { d.didShowNativeForScene(sender, scene, adId); });
}

void OVNativeAdForwarder::didFailToShowNativeForScene(Sender sender, const std::string& scene,
                                                      const Error& error) {
  // Unlike a failed load, a failed show leaves the container and currentFailed_ as they are.
  forward("ovAdManager:didFailToShowNativeForScene:error:",
          [&](OVAdDelegate& d) { d.didFailToShowNativeForScene(sender, scene, error); });
}

void OVNativeAdForwarder::didClickNativeForScene(Sender sender, const std::string& scene,
                                                 const std::string& adId) {
  forward("ovAdManager:didClickNativeForScene:adId:",
          [&](OVAdDelegate& d) { d.didClickNativeForScene(sender, scene, adId); });
}

void OVNativeAdForwarder::didHideNativeForScene(Sender sender, const std::string& scene,
                                                const std::string& adId) {
  forward("ovAdManager:didHideNativeForScene:adId:",
          [&](OVAdDelegate& d) { d.didHideNativeForScene(sender, scene, adId); });
}

}  // namespace orvane
