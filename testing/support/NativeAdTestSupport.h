/*
 * The four native callbacks go through note, which appends one line per call, while a failure also
 * keeps its whole Error. Nothing is locked, so callbacks and reads must not overlap on different
 * threads.
 */
#pragma once

// Shared pieces of the native ad managers' tests.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/RespondsTo.h"
#include "sdk/facade/OVAdDelegate.h"

namespace orvane::test {

// The native callbacks as "<callback> <scene> <ad id or error code>".
class NativeDelegateRecorder : public OVAdDelegate {
 public:
  // Names just the four callbacks overridden below; a new override needs its selector here too, or
  // a sender that asks first is told no.
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo answers{
        "ovAdManager:didLoadNativeForScene:adId:", "ovAdManager:didFailToLoadNativeForScene:error:",
        "ovAdManager:didShowNativeForScene:adId:", "ovAdManager:didClickNativeForScene:adId:"};
    return answers(selector);
  }
  void didLoadNativeForScene(Sender s, const std::string& scene, const std::string& adId) override {
    note("load", scene, adId, s);
  }
  void didFailToLoadNativeForScene(Sender s, const std::string& scene,
                                   const Error& error) override {
    // Grows on failures only, so its indexes differ from those of calls: a load followed by a
    // failure puts the error at errors[0] and its line at calls[1].
    errors.push_back(error);
    note("fail", scene, std::to_string(error.code), s);
  }
  void didShowNativeForScene(Sender s, const std::string& scene, const std::string& adId) override {
    note("show", scene, adId, s);
  }
  void didClickNativeForScene(Sender s, const std::string& scene,
                              const std::string& adId) override {
    note("click", scene, adId, s);
  }

  std::vector<std::string> calls;
  std::vector<Error> errors;
  bool anySender = false;

 private:
  void note(const std::string& name, const std::string& scene, const std::string& what, Sender s) {
    calls.push_back(name + " " + scene + " " + what);
    // Stays true after one call with a sender, so it does not show that each call had one.
    anySender = anySender || s != nullptr;
  }
};

}  // namespace orvane::test
