#include "platform/base/Singletons.h"

#include <gtest/gtest.h>

#include "platform/system/SystemLog.h"

namespace orvane::platform {
namespace {

// What the shared instances below did, in order.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

class SingletonsTest : public ::testing::Test {
 protected:
  void SetUp() override { events().clear(); }
  void TearDown() override {
    Singletons::teardown();
    events().clear();
  }
};

struct Plain {
  Plain() { events().push_back("Plain()"); }
  ~Plain() { events().push_back("~Plain()"); }
};

struct Inner {
  Inner() { events().push_back("Inner()"); }
  ~Inner() { events().push_back("~Inner()"); }
};

// Asks for another shared instance from its constructor.
struct Outer {
  Outer() : inner(Singletons::get<Inner>()) { events().push_back("Outer()"); }
  ~Outer() { events().push_back(inner ? "~Outer() with Inner" : "~Outer()"); }
  std::shared_ptr<Inner> inner;
};

struct Service : std::enable_shared_from_this<Service> {
  Service() { events().push_back(weak_from_this().expired() ? "Service()" : "owned too early"); }
  void didCreate() {
    events().push_back(weak_from_this().expired() ? "didCreate without owner" : "didCreate()");
  }
};

TEST_F(SingletonsTest, OneSharedInstancePerType) {
  EXPECT_EQ(Singletons::existing<Plain>(), nullptr);
  auto first = Singletons::get<Plain>();
  auto second = Singletons::get<Plain>();
  EXPECT_EQ(first, second);
  EXPECT_EQ(Singletons::existing<Plain>(), first);
  EXPECT_EQ(Singletons::count(), 1u);
  EXPECT_EQ(events(), std::vector<std::string>{"Plain()"});
}

TEST_F(SingletonsTest, ConstructorMayAskForAnotherInstanceWhichOutlivesIt) {
  Singletons::get<Outer>();
  EXPECT_EQ(Singletons::existing<Inner>(), Singletons::get<Outer>()->inner);
  Singletons::teardown();
  EXPECT_EQ(events(),
            (std::vector<std::string>{"Inner()", "Outer()", "~Outer() with Inner", "~Inner()"}));
}

TEST_F(SingletonsTest, DidCreateRunsOnceOwnedAfterConstruction) {
  Singletons::get<Service>();
  Singletons::get<Service>();
  EXPECT_EQ(events(), (std::vector<std::string>{"Service()", "didCreate()"}));
}

template <int N>
struct Numbered {
  Numbered() { events().push_back("make " + std::to_string(N)); }
  ~Numbered() { events().push_back("destroy " + std::to_string(N)); }
};

TEST_F(SingletonsTest, TeardownDestroysInReverseOrderOfCreation) {
  Singletons::get<Numbered<2>>();
  Singletons::get<Numbered<1>>();
  Singletons::get<Numbered<3>>();
  events().clear();
  Singletons::teardown();
  EXPECT_EQ(events(), (std::vector<std::string>{"destroy 3", "destroy 1", "destroy 2"}));
  EXPECT_EQ(Singletons::count(), 0u);
  EXPECT_FALSE(Singletons::isTearingDown());
}

TEST_F(SingletonsTest, InstanceIsFreshAfterTeardown) {
  auto before = Singletons::get<Plain>().get();
  Singletons::teardown();
  EXPECT_EQ(Singletons::existing<Plain>(), nullptr);
  Singletons::get<Plain>();
  EXPECT_EQ(events(), (std::vector<std::string>{"Plain()", "~Plain()", "Plain()"}));
  (void)before;
}

TEST_F(SingletonsTest, FastReferenceFollowsCreationAndTeardown) {
  Plain& first = Singletons::ref<Plain>();
  EXPECT_EQ(&first, Singletons::get<Plain>().get());
  EXPECT_EQ(&Singletons::ref<Plain>(), &first);
  Singletons::teardown();
  Singletons::ref<Plain>();
  EXPECT_EQ(events(), (std::vector<std::string>{"Plain()", "~Plain()", "Plain()"}));
}

TEST_F(SingletonsTest, CopyHeldElsewhereDelaysDestructionNotTeardown) {
  auto held = Singletons::get<Plain>();
  Singletons::teardown();
  EXPECT_EQ(events(), std::vector<std::string>{"Plain()"});
  EXPECT_EQ(Singletons::existing<Plain>(), nullptr);
  held.reset();
  EXPECT_EQ(events(), (std::vector<std::string>{"Plain()", "~Plain()"}));
}

struct Late;

struct Early {
  ~Early() {
    // Already destroyed: existing() says so without complaint.
    events().push_back(Singletons::existing<Late>() ? "Late still there" : "Late gone");
  }
};

struct Late {
  ~Late() {
    auto early = Singletons::get<Early>();
    events().push_back(early ? "Late reached Early" : "Late found nothing");
  }
};

TEST_F(SingletonsTest, AskingDuringTeardownIsLoggedAsAnError) {
  Singletons::get<Early>();
  Singletons::get<Late>();
  SystemLog::Capture log;
  Singletons::teardown();
  EXPECT_EQ(events(), (std::vector<std::string>{"Late reached Early", "Late gone"}));
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, LogType::Error);
  EXPECT_NE(entries[0].text.find("during teardown"), std::string::npos);
}

}  // namespace
}  // namespace orvane::platform
