#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace orvane::platform {

// A first-in first-out list in blocks of kBlockItems: pushing and popping never move an item
// that is already in, and the whole list moves to another in constant time (takeAll, prepend).
// Emptied blocks are kept as spares (up to kMaxSpares) for the next items, and can go back to the
// list their items came from (giveSpares), so that a producer and a consumer that hand the
// items over in bursts do not allocate once warmed up.
template <class T>
class Fifo {
 public:
  static constexpr size_t kBlockItems = 64;
  static constexpr size_t kMaxSpares = 16;

  Fifo() = default;
  ~Fifo() {
    clear();
    trim();
  }
  Fifo(Fifo&& other) noexcept { swap(other); }
  Fifo& operator=(Fifo&& other) noexcept {
    if (this != &other) {
      Fifo moved(std::move(other));
      swap(moved);
    }
    return *this;
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  T& front() { return head_->item(head_->begin); }

  void push(T value) { emplace(std::move(value)); }
  template <class... Args>
  void emplace(Args&&... args) {
    if (!tail_ || tail_->end == kBlockItems) appendBlock();
    // Aggregates by braces: parentheses for them are not understood by every compiler we use.
    if constexpr (std::is_aggregate_v<T>) {
      ::new (tail_->slot(tail_->end)) T{std::forward<Args>(args)...};
    } else {
      ::new (tail_->slot(tail_->end)) T(std::forward<Args>(args)...);
    }
    ++tail_->end;
    ++size_;
  }

  T pop() {
    T value = std::move(front());
    dropFront();
    return value;
  }

  // Destroys the front item (the caller has taken what it needs from it).
  void dropFront() {
    Block* block = head_;
    std::destroy_at(&block->item(block->begin));
    ++block->begin;
    --size_;
    if (block->begin == block->end) {
      head_ = block->next;
      if (!head_) tail_ = nullptr;
      recycle(block);
    }
  }

  // Moves every item of this list to the end of `into`, in order.
  void takeAll(Fifo& into) {
    if (empty()) return;
    if (into.tail_) {
      into.tail_->next = head_;
    } else {
      into.head_ = head_;
    }
    into.tail_ = tail_;
    into.size_ += size_;
    head_ = tail_ = nullptr;
    size_ = 0;
  }

  // Puts every item of `items` before the front, in their order; `items` ends up empty.
  void prepend(Fifo&& items) {
    if (items.empty()) return;
    items.tail_->next = head_;
    if (!tail_) tail_ = items.tail_;
    head_ = items.head_;
    size_ += items.size_;
    items.head_ = items.tail_ = nullptr;
    items.size_ = 0;
  }

  // Keeps the items for which `keep` holds, in order; hands the others to `drop`.
  template <class Keep, class Drop>
  void partition(Keep keep, Drop drop) {
    Fifo kept;
    while (!empty()) {
      T& item = front();
      if (keep(item)) {
        kept.emplace(std::move(item));
      } else {
        drop(std::move(item));
      }
      dropFront();
    }
    kept.takeAll(*this);
  }

  void clear() {
    while (!empty()) dropFront();
  }

  // Hands this list's spare blocks to `other`, up to what it keeps.
  void giveSpares(Fifo& other) {
    while (spare_ && other.spareCount_ < kMaxSpares) other.recycle(takeSpare());
  }

  // Once empty, gives back the spare blocks beyond `keep`: an idle list holds no memory, or just
  // enough for its next burst without a trip to the allocator.
  void trim(size_t keep = 0) {
    if (!empty()) return;
    while (spareCount_ > keep) delete takeSpare();
  }
  size_t spareCount() const { return spareCount_; }

 private:
  struct Block {
    Block* next = nullptr;
    size_t begin = 0;  // the first item still in
    size_t end = 0;    // one past the last item made
    alignas(T) unsigned char storage[kBlockItems * sizeof(T)];

    void* slot(size_t index) { return storage + index * sizeof(T); }
    T& item(size_t index) { return *std::launder(reinterpret_cast<T*>(slot(index))); }
  };

  Block* takeSpare() {
    Block* block = spare_;
    spare_ = block->next;
    --spareCount_;
    return block;
  }

  void appendBlock() {
    Block* block = spare_ ? takeSpare() : new Block;  // storage left unset
    block->next = nullptr;
    block->begin = block->end = 0;
    if (tail_) {
      tail_->next = block;
    } else {
      head_ = block;
    }
    tail_ = block;
  }

  void recycle(Block* block) {
    if (spareCount_ >= kMaxSpares) {
      delete block;
      return;
    }
    block->next = spare_;
    spare_ = block;
    ++spareCount_;
  }

  void swap(Fifo& other) noexcept {
    std::swap(head_, other.head_);
    std::swap(tail_, other.tail_);
    std::swap(size_, other.size_);
    std::swap(spare_, other.spare_);
    std::swap(spareCount_, other.spareCount_);
  }

  Block* head_ = nullptr;
  Block* tail_ = nullptr;
  size_t size_ = 0;
  Block* spare_ = nullptr;  // a chain through `next`
  size_t spareCount_ = 0;
};

}  // namespace orvane::platform
