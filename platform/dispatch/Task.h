#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace orvane::platform::dispatch {

// A move-only `void()` callable: what queues run. Unlike std::function it accepts callables that
// own move-only state (a promise, a unique_ptr, an ExternalWork token).
//
// A callable of up to kInlineBytes that moves without throwing is kept inside the Task, so
// posting the usual small lambda (a weak pointer and a few values) allocates nothing; a larger one
// goes to the heap.
class Task {
 public:
  static constexpr std::size_t kInlineBytes = 48;

  Task() = default;
  Task(std::nullptr_t) {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, Task> && std::is_invocable_v<D&>>>
  Task(F&& f) {
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                  requires(const D& d) { d == nullptr; }) {
      if (f == nullptr) return;  // an empty std::function or a null pointer stays empty
    }
    if constexpr (fitsInline<D>()) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(f));
      ops_ = &kHeapOps<D>;
    }
  }

  Task(Task&& other) noexcept { moveFrom(other); }
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      moveFrom(other);
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  void operator()() {
    if (ops_) ops_->call(storage_);
  }
  explicit operator bool() const { return ops_ != nullptr; }

 private:
  struct Ops {
    void (*call)(void* storage);
    void (*move)(void* from, void* to) noexcept;  // leaves `from` destroyed; null: copy the bytes
    void (*destroy)(void* storage) noexcept;      // null: nothing to do
    std::size_t bytes;                            // what a move without `move` copies
  };

  template <class D>
  static constexpr bool fitsInline() {
    return sizeof(D) <= kInlineBytes && alignof(D) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<D>;
  }

  // A callable that is only bytes (captured pointers and numbers) moves as bytes.
  template <class D>
  static constexpr bool isBytes() {
    return std::is_trivially_copyable_v<D> && std::is_trivially_destructible_v<D>;
  }

  template <class D>
  static constexpr Ops kInlineOps = {
      [](void* storage) { (*std::launder(static_cast<D*>(storage)))(); },
      isBytes<D>() ? nullptr
                   : +[](void* from, void* to) noexcept {
                       D* source = std::launder(static_cast<D*>(from));
                       ::new (to) D(std::move(*source));
                       source->~D();
                     },
      isBytes<D>()
          ? nullptr
          : +[](void* storage) noexcept { std::launder(static_cast<D*>(storage))->~D(); },
      std::is_empty_v<D> ? 0 : sizeof(D),  // a lambda without captures has no bytes to copy
  };

  template <class D>
  static constexpr Ops kHeapOps = {
      [](void* storage) { (**static_cast<D**>(storage))(); },
      nullptr,  // the pointer is the bytes
      [](void* storage) noexcept { delete *static_cast<D**>(storage); },
      sizeof(D*),
  };

  void moveFrom(Task& other) noexcept {
    if (!other.ops_) return;
    if (other.ops_->move) {
      other.ops_->move(other.storage_, storage_);
    } else {
      std::memcpy(storage_, other.storage_, other.ops_->bytes);
    }
    ops_ = std::exchange(other.ops_, nullptr);
  }

  void reset() noexcept {
    // Cleared first: a callable whose destructor posts or resets this Task sees it empty.
    const Ops* ops = std::exchange(ops_, nullptr);
    if (ops && ops->destroy) ops->destroy(storage_);
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineBytes];
  const Ops* ops_ = nullptr;
};

}  // namespace orvane::platform::dispatch
