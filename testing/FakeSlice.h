#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"

namespace orvane::test {

// A stand-in for a class that lower areas reach by name. `Fake` implements the typed slice
// `Fake::Slice` and names the class it stands for in `Fake::kClassName`:
//
//   struct RecordingLoginDialog : KVLoginDialogManagerByName {
//     using Slice = KVLoginDialogManagerByName;
//     static constexpr const char* kClassName = "KVLoginDialogManager";
//     ...
//   };
//   test::FakeSlice<RecordingLoginDialog> dialog;  // found by name from here on
//   dialog->finish(true);
//
// The fake is registered in the shared class registry while this object lives and taken out when
// it goes, unless something registered another slice of that type under the name meanwhile. A
// simulated restart empties the registry, as a new process would; install() registers the fake
// again. The constructor's arguments go to the fake's. A fake with a `selectors()` member (or
// class operation) declares those "+sel:" / "-sel:" keys, so that ClassRegistry::responds()
// answers for them as it does for the class it stands for.
template <class Fake>
class FakeSlice {
 public:
  using Slice = typename Fake::Slice;

  template <class... Args>
  explicit FakeSlice(Args&&... args) : fake_(std::make_shared<Fake>(std::forward<Args>(args)...)) {
    install();
  }
  ~FakeSlice() { uninstall(); }
  FakeSlice(const FakeSlice&) = delete;
  FakeSlice& operator=(const FakeSlice&) = delete;

  void install() {
    uninstall();
    std::shared_ptr<Slice> slice = fake_;
    std::vector<std::string> selectors;
    if constexpr (requires(const Fake& fake) { fake.selectors(); }) {
      selectors = fake_->selectors();
    }
    registration_ = platform::ClassRegistry::shared().registerInstance<Slice>(
        Fake::kClassName, [slice] { return slice; }, std::move(selectors));
  }

  void uninstall() {
    if (registration_ == 0) return;
    platform::ClassRegistry::shared().unregisterInstance<Slice>(Fake::kClassName, registration_);
    registration_ = 0;
  }

  Fake& operator*() const { return *fake_; }
  Fake* operator->() const { return fake_.get(); }
  const std::shared_ptr<Fake>& get() const { return fake_; }

 private:
  std::shared_ptr<Fake> fake_;
  platform::ClassRegistry::Registration registration_ = 0;
};

}  // namespace orvane::test
