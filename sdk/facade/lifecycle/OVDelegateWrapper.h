#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// One entry of the delegate registry's ordered lists and of its extension table. The registry
// never keeps an object alive: `delegate` reads as none once the object is gone.
template <class T>
struct OVDelegateWrapper {
  std::weak_ptr<T> delegate;
  int64_t priority = 0;                   // smaller first
  std::optional<std::string> identifier;  // the extension's; none in the ordered lists

  static OVDelegateWrapper wrapperWithDelegate(
      const std::shared_ptr<T>& delegate, int64_t priority,
      std::optional<std::string> identifier =
          std::nullopt) {  // wrapperWithDelegate:priority:[identifier:]
    return OVDelegateWrapper{delegate, priority, std::move(identifier)};
  }
};

namespace lifecycle {

// Ascending priority; equal priorities keep the order they were filed in.
template <class T>
void sortByPriority(std::vector<OVDelegateWrapper<T>>& wrappers) {
  std::stable_sort(wrappers.begin(), wrappers.end(),
                   [](const auto& a, const auto& b) { return a.priority < b.priority; });
}

// The objects still alive, in list order; `keep` picks the wrappers.
template <class T, class Keep>
std::vector<std::shared_ptr<T>> liveDelegates(const std::vector<OVDelegateWrapper<T>>& wrappers,
                                              Keep&& keep) {
  std::vector<std::shared_ptr<T>> live;
  for (const auto& wrapper : wrappers) {
    if (!keep(wrapper)) continue;
    if (auto object = wrapper.delegate.lock()) live.push_back(std::move(object));
  }
  return live;
}

}  // namespace lifecycle

}  // namespace orvane
