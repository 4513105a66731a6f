#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace orvane::platform::dispatch {

// A move-only `void()` callable: what queues run. Unlike std::function it accepts callables that
// own move-only state (a promise, a unique_ptr, an ExternalWork token).
class Task {
 public:
  Task() = default;
  Task(std::nullptr_t) {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, Task> && std::is_invocable_v<D&>>>
  Task(F&& f) {
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                  requires(const D& d) { d == nullptr; }) {
      if (f == nullptr) return;  // an empty std::function or a null pointer stays empty
    }
    impl_ = std::make_unique<Model<D>>(std::forward<F>(f));
  }

  Task(Task&&) noexcept = default;
  Task& operator=(Task&&) noexcept = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  void operator()() {
    if (impl_) impl_->call();
  }
  explicit operator bool() const { return impl_ != nullptr; }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual void call() = 0;
  };
  template <class D>
  struct Model final : Concept {
    template <class F>
    explicit Model(F&& f) : fn(std::forward<F>(f)) {}
    void call() override { fn(); }
    D fn;
  };
  std::unique_ptr<Concept> impl_;
};

}  // namespace orvane::platform::dispatch
