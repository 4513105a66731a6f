#include "platform/base/ProcessState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane::platform {
namespace {

// What the hooks below did, in order.
std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

struct Counter {
  int value = 0;
};

Counter& counter() {
  static auto* state = ProcessState::make<Counter>("test counter", [] {
    calls().push_back("reset counter");
    counter().value = 0;
  });
  return *state;
}

// The calls of one test's hooks, whatever other tests of the process registered.
std::vector<std::string> callsOf(const std::string& word) {
  std::vector<std::string> matching;
  for (const auto& call : calls()) {
    if (call.find(word) != std::string::npos) matching.push_back(call);
  }
  return matching;
}

size_t registrationsNamed(const std::string& name) {
  auto names = ProcessState::resetNames();
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

class ProcessStateTest : public ::testing::Test {
 protected:
  void SetUp() override { calls().clear(); }
};

TEST_F(ProcessStateTest, AStateRegistersItsResetOnceAtFirstUse) {
  EXPECT_EQ(registrationsNamed("test counter"), 0u);
  counter().value = 3;
  counter().value += 1;
  EXPECT_EQ(registrationsNamed("test counter"), 1u);

  ProcessState::resetAll();
  EXPECT_EQ(counter().value, 0);
  EXPECT_EQ(callsOf("counter"), std::vector<std::string>{"reset counter"});
  ProcessState::resetAll();
  EXPECT_EQ(callsOf("counter"), (std::vector<std::string>{"reset counter", "reset counter"}));
}

TEST_F(ProcessStateTest, JoinsRunBeforeResetsAndEachInOrderOfRegistration) {
  ProcessState::registerReset("first", [] { calls().push_back("ordered: reset first"); });
  ProcessState::registerJoin("threads", [] { calls().push_back("ordered: join threads"); });
  ProcessState::registerReset("second", [] { calls().push_back("ordered: reset second"); });

  ProcessState::resetAll();
  EXPECT_EQ(callsOf("ordered"),
            (std::vector<std::string>{"ordered: join threads", "ordered: reset first",
                                      "ordered: reset second"}));

  calls().clear();
  ProcessState::joinAll();
  EXPECT_EQ(callsOf("ordered"), std::vector<std::string>{"ordered: join threads"});
}

struct Late {
  bool fresh = true;
};

Late& late() {
  static auto* state = ProcessState::make<Late>("late", [] {
    calls().push_back("reset late");
    late().fresh = true;
  });
  return *state;
}

TEST_F(ProcessStateTest, AStateFirstUsedByAResetIsResetFromTheNextCallOn) {
  ProcessState::registerReset("uses late", [] { late().fresh = false; });
  ProcessState::resetAll();
  EXPECT_FALSE(late().fresh);
  EXPECT_EQ(registrationsNamed("late"), 1u);

  calls().clear();
  ProcessState::resetAll();
  // Registered after the hook that spoils it, so it is reset after it: fresh again.
  EXPECT_TRUE(late().fresh);
  EXPECT_EQ(callsOf("late"), std::vector<std::string>{"reset late"});
}

TEST_F(ProcessStateTest, AnEmptyHookIsNotRegistered) {
  const size_t before = ProcessState::resetNames().size();
  ProcessState::registerReset("nothing", {});
  ProcessState::registerJoin("nothing", {});
  EXPECT_EQ(ProcessState::resetNames().size(), before);
  ProcessState::resetAll();
}

}  // namespace
}  // namespace orvane::platform
