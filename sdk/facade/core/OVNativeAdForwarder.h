#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sdk/facade/OVAdDelegate.h"

namespace orvane {

namespace platform::ui {
class View;
}

// What the native ad managers call back while the facade shows a position-based native ad: it
// keeps the containers the facade made, one per position (top, bottom), removes the container of
// a request whose load failed (a container left on screen would swallow the game's touches), and
// hands every native callback on to the application's ad delegate, which therefore still hears
// loads, shows, clicks and failures. Main thread.
class OVNativeAdForwarder : public OVAdDelegate {
 public:
  // The application's ad delegate at the time of each callback.
  using Target = std::function<std::shared_ptr<OVAdDelegate>()>;

  explicit OVNativeAdForwarder(Target target) : target_(std::move(target)) {}

  // 0 is the top, every other position the bottom.
  static uint64_t slotOf(uint64_t position) { return position == 0 ? 0 : 1; }

  // A new request: its load has not failed yet and it has no container yet.
  void beginRequest();
  // Whether the current request's load has already failed (a manager may answer within the load
  // call).
  bool currentRequestFailed() const { return currentFailed_; }
  // Removes the earlier container of that position from the screen.
  void removeContainerAt(uint64_t position);
  // The current request's container, kept as its position's.
  void keepContainer(uint64_t position, const std::shared_ptr<platform::ui::View>& container);
  // Every kept container off the screen.
  void removeAllContainers();
  std::shared_ptr<platform::ui::View> containerAt(uint64_t position) const;

  bool respondsToSelector(std::string_view selector) const override;
  void didLoadNativeForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;
  void didFailToLoadNativeForScene(Sender sender, const std::string& scene,
                                   const Error& error) override;
  void willShowNativeForScene(Sender sender, const std::string& scene,
                              const std::string& adId) override;
  void didShowNativeForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;
  void didFailToShowNativeForScene(Sender sender, const std::string& scene,
                                   const Error& error) override;
  void didClickNativeForScene(Sender sender, const std::string& scene,
                              const std::string& adId) override;
  void didHideNativeForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;

 private:
  template <class Call>
  void forward(std::string_view selector, Call&& call) const {
    OVAdDelegate::send(target_ ? target_() : nullptr, selector, std::forward<Call>(call));
  }

  Target target_;
  std::map<uint64_t, std::weak_ptr<platform::ui::View>> containers_;  // by slot
  std::weak_ptr<platform::ui::View> current_;
  bool currentFailed_ = false;
};

}  // namespace orvane
