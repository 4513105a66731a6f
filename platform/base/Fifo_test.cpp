// The block list the real scheduler and the logger keep their queued work in: order across blocks,
// moving whole lists, putting items back in front, and each item destroyed once.

#include "platform/base/Fifo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvane::platform {
namespace {

// An int, so that it mixes with loop counters and item values without sign conversions. The block
// size doesn't depend on the item type, so it serves for the lists of shared_ptr below too.
constexpr int kBlock = static_cast<int>(Fifo<int>::kBlockItems);

// Empties the list as it reads, so a test can look at the contents only once.
std::vector<int> drain(Fifo<int>& fifo) {
  std::vector<int> out;
  while (!fifo.empty()) out.push_back(fifo.pop());
  return out;
}

// `to` is excluded, as in pushRange, so range(a, b) is what a list holds after pushRange(fifo, a,
// b).
std::vector<int> range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i < to; ++i) out.push_back(i);
  return out;
}

void pushRange(Fifo<int>& fifo, int from, int to) {
  for (int i = from; i < to; ++i) fifo.push(i);
}

TEST(FifoTest, KeepsOrderAndSizeWithinAndAcrossBlocks) {
  // The counts 63, 64 and 65 lie around the point where a second block is added, and 197 items
  // spread over four blocks.
  for (int count : {0, 1, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 5}) {
    Fifo<int> fifo;
    pushRange(fifo, 0, count);
    EXPECT_EQ(fifo.size(), static_cast<size_t>(count));
    EXPECT_EQ(drain(fifo), range(0, count)) << count << " items";
  }
}

TEST(FifoTest, PushingWhilePoppingKeepsOrder) {
  Fifo<int> fifo;
  std::vector<int> out;
  int next = 0;
  // Each round pushes 67 items and pops 32, so the list grows by 35 a round and the front moves
  // through blocks while the back adds new ones. After five rounds 160 of the 335 items are out
  // and 175 are left to drain.
  for (int round = 0; round < 5; ++round) {
    pushRange(fifo, next, next + kBlock + 3);
    next += kBlock + 3;
    for (int i = 0; i < kBlock / 2; ++i) out.push_back(fifo.pop());
  }
  for (int v : drain(fifo)) out.push_back(v);
  EXPECT_EQ(out, range(0, next));
}

TEST(FifoTest, TakeAllAppendsEverythingInOrderAndEmptiesTheSource) {
  // With 0 the target takes over the source's head; with 3 a block that is not full ends up in the
  // middle, and popping must move on at its end and not at its capacity; with 64 the join follows
  // a full block.
  for (int already : {0, 3, kBlock}) {
    Fifo<int> source, into;
    pushRange(into, 0, already);
    pushRange(source, already, already + kBlock + 7);
    source.takeAll(into);
    EXPECT_TRUE(source.empty());
    into.push(-1);  // the list stays usable at its end
    std::vector<int> expected = range(0, already + kBlock + 7);
    expected.push_back(-1);
    EXPECT_EQ(drain(into), expected) << already << " items already in";
    // The source must have let go of its old tail, or this item would land in a block that now
    // belongs to `into`.
    source.push(42);
    EXPECT_EQ(drain(source), std::vector<int>{42});
  }
}

TEST(FifoTest, PrependPutsItemsBeforeTheFrontInTheirOrder) {
  for (int behind : {0, 2, kBlock + 1}) {
    Fifo<int> fifo, front;
    pushRange(fifo, 100, 100 + behind);
    pushRange(front, 0, kBlock + 2);
    front.pop();  // a partly used first block
    fifo.prepend(std::move(front));
    EXPECT_TRUE(front.empty());  // NOLINT(bugprone-use-after-move): what is checked
    // With nothing behind, the list has to take over the tail of `front` as well; this push would
    // go astray otherwise.
    fifo.push(-1);
    std::vector<int> expected = range(1, kBlock + 2);
    for (int v : range(100, 100 + behind)) expected.push_back(v);
    expected.push_back(-1);
    EXPECT_EQ(drain(fifo), expected) << behind << " items behind";
  }
}

TEST(FifoTest, PartitionKeepsTheChosenInOrderAndHandsOverTheRest) {
  Fifo<int> fifo;
  pushRange(fifo, 0, 2 * kBlock + 9);
  std::vector<int> dropped;
  // Of the 137 items the 46 multiples of 3 stay and 91 are handed over.
  fifo.partition([](int v) { return v % 3 == 0; }, [&](int&& v) { dropped.push_back(v); });
  std::vector<int> kept, expectedDropped;
  for (int v : range(0, 2 * kBlock + 9)) (v % 3 == 0 ? kept : expectedDropped).push_back(v);
  EXPECT_EQ(drain(fifo), kept);
  EXPECT_EQ(dropped, expectedDropped);
}

TEST(FifoTest, TrimKeepsTheSparesAskedForAndOnlyOnceEmpty) {
  Fifo<int> fifo;
  pushRange(fifo, 0, 3 * kBlock);
  // Drops 128 of the 192 items, which empties two of the three blocks and turns them into spares.
  for (int i = 0; i < 2 * kBlock; ++i) fifo.dropFront();
  ASSERT_EQ(fifo.spareCount(), 2u);
  fifo.trim();
  EXPECT_EQ(fifo.spareCount(), 2u) << "items are still in";
  for (int i = 0; i < kBlock; ++i) fifo.dropFront();
  ASSERT_EQ(fifo.spareCount(), 3u);
  fifo.trim(1);
  EXPECT_EQ(fifo.spareCount(), 1u);
  fifo.trim(1);
  EXPECT_EQ(fifo.spareCount(), 1u);
  pushRange(fifo, 0, 1);
  EXPECT_EQ(fifo.spareCount(), 0u) << "the next push takes the kept block";
  fifo.dropFront();
  fifo.trim();
  EXPECT_EQ(fifo.spareCount(), 0u);
}

TEST(FifoTest, EveryItemIsDestroyedOnce) {
  // The count of owners shows how many items are alive: one for this variable and one for each
  // copy in a list. With 131 items that makes 132, and 68 once 64 are dropped.
  auto token = std::make_shared<int>(0);
  {
    Fifo<std::shared_ptr<int>> fifo, other;
    for (int i = 0; i < 2 * kBlock + 3; ++i) fifo.push(token);
    EXPECT_EQ(token.use_count(), 2 * kBlock + 4);
    for (int i = 0; i < kBlock; ++i) fifo.dropFront();
    EXPECT_EQ(token.use_count(), kBlock + 4);
    // Whole blocks change hands here without copying an item, so the count must stay at 68 through
    // these steps.
    fifo.takeAll(other);
    other.giveSpares(fifo);
    fifo.trim();
    EXPECT_EQ(token.use_count(), kBlock + 4);
  }
  EXPECT_EQ(token.use_count(), 1) << "the rest went with the lists";
}

}  // namespace
}  // namespace orvane::platform
