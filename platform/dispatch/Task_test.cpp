// The task type queues run: callables kept inside the task and on the heap behave alike.

#include "platform/dispatch/Task.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace orvane::platform::dispatch {
namespace {

// Counts runs into `runs`; `padding` decides whether it fits inside the task.
template <size_t Padding>
struct Counting {
  std::shared_ptr<int> runs;
  std::array<char, Padding> padding{};
  void operator()() const { ++*runs; }
};

using Small = Counting<8>;
using Large = Counting<Task::kInlineBytes + 8>;

template <class Callable>
class TaskTest : public ::testing::Test {};
using Callables = ::testing::Types<Small, Large>;
TYPED_TEST_SUITE(TaskTest, Callables);

TYPED_TEST(TaskTest, RunsItsCallableEachTimeItIsCalled) {
  auto runs = std::make_shared<int>(0);
  Task task(TypeParam{runs});
  task();
  task();
  EXPECT_EQ(*runs, 2);
}

TYPED_TEST(TaskTest, MovingHandsOverTheCallableAndLeavesTheSourceEmpty) {
  auto runs = std::make_shared<int>(0);
  Task source(TypeParam{runs});
  Task moved(std::move(source));
  EXPECT_FALSE(static_cast<bool>(source));  // NOLINT(bugprone-use-after-move): what is checked
  ASSERT_TRUE(static_cast<bool>(moved));
  source();  // an empty task does nothing
  moved();
  Task assigned;
  assigned = std::move(moved);
  assigned();
  EXPECT_EQ(*runs, 2);
  EXPECT_EQ(runs.use_count(), 2) << "one copy of the callable, in `assigned`";
}

TYPED_TEST(TaskTest, CapturesGoOnceWhenTheTaskIsClearedOrDestroyed) {
  auto runs = std::make_shared<int>(0);
  {
    Task task(TypeParam{runs});
    EXPECT_EQ(runs.use_count(), 2);
    task = nullptr;
    EXPECT_EQ(runs.use_count(), 1);
    EXPECT_FALSE(static_cast<bool>(task));
    task = Task(TypeParam{runs});
    EXPECT_EQ(runs.use_count(), 2);
  }
  EXPECT_EQ(runs.use_count(), 1);
}

TEST(TaskTest, EmptyFunctionsAndNullPointersMakeEmptyTasks) {
  EXPECT_FALSE(static_cast<bool>(Task(std::function<void()>())));
  void (*none)() = nullptr;
  EXPECT_FALSE(static_cast<bool>(Task(none)));
  EXPECT_FALSE(static_cast<bool>(Task(nullptr)));
  EXPECT_FALSE(static_cast<bool>(Task()));
}

TEST(TaskTest, HoldsMoveOnlyState) {
  auto owned = std::make_unique<std::string>("kept");
  std::string seen;
  Task task([owned = std::move(owned), &seen] { seen = *owned; });
  Task moved = std::move(task);
  moved();
  EXPECT_EQ(seen, "kept");
}

}  // namespace
}  // namespace orvane::platform::dispatch
