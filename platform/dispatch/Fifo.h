#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace orvane::platform::dispatch::detail {

// A first-in first-out list on one vector: pushing and popping allocate nothing once the vector
// has grown, so a queue that empties and fills again between bursts does no allocator work.
template <class T>
class Fifo {
 public:
  bool empty() const { return head_ == items_.size(); }
  size_t size() const { return items_.size() - head_; }
  T& front() { return items_[head_]; }

  void push(T value) { items_.push_back(std::move(value)); }

  T pop() {
    T value = std::move(items_[head_++]);
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    } else if (head_ >= kCompactAfter && head_ * 2 >= items_.size()) {
      // Moves at most as many items as were popped since the last move.
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return value;
  }

  // Puts items back before the front, in their order.
  template <class It>
  void pushFront(It first, It last) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(head_),
                  std::make_move_iterator(first), std::make_move_iterator(last));
  }

  // Keeps the items for which `keep` holds, in order; hands the others to `drop`.
  template <class Keep, class Drop>
  void partition(Keep keep, Drop drop) {
    std::vector<T> kept;
    for (size_t i = head_; i < items_.size(); ++i) {
      if (keep(items_[i])) {
        kept.push_back(std::move(items_[i]));
      } else {
        drop(std::move(items_[i]));
      }
    }
    items_.swap(kept);
    head_ = 0;
  }

  // Gives back a large buffer once empty, so one burst does not pin its memory.
  void trim() {
    if (empty() && items_.capacity() > kKeepCapacity) {
      std::vector<T>().swap(items_);
      head_ = 0;
    }
  }

 private:
  static constexpr size_t kCompactAfter = 256;
  static constexpr size_t kKeepCapacity = 1024;

  std::vector<T> items_;
  size_t head_ = 0;
};

}  // namespace orvane::platform::dispatch::detail
