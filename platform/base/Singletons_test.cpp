#include "platform/base/Singletons.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/base/SharedInstance.h"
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

struct Plain : SharedInstance<Plain> {
  Plain() { events().push_back("Plain()"); }
  ~Plain() { events().push_back("~Plain()"); }
};

struct Inner : SharedInstance<Inner> {
  Inner() { events().push_back("Inner()"); }
  ~Inner() { events().push_back("~Inner()"); }
};

// Asks for another shared instance from its constructor.
struct Outer : SharedInstance<Outer> {
  Outer() : inner(Inner::shared()) { events().push_back("Outer()"); }
  ~Outer() { events().push_back(inner ? "~Outer() with Inner" : "~Outer()"); }
  std::shared_ptr<Inner> inner;
};

struct Service : std::enable_shared_from_this<Service>, SharedInstance<Service> {
  Service() { events().push_back(weak_from_this().expired() ? "Service()" : "owned too early"); }
  void didCreate() {
    events().push_back(weak_from_this().expired() ? "didCreate without owner" : "didCreate()");
  }
};

TEST_F(SingletonsTest, OneSharedInstancePerType) {
  EXPECT_EQ(Plain::existing(), nullptr);
  auto first = Plain::shared();
  auto second = Plain::shared();
  EXPECT_EQ(first, second);
  EXPECT_EQ(Plain::existing(), first);
  EXPECT_EQ(Singletons::count(), 1u);
  EXPECT_EQ(events(), std::vector<std::string>{"Plain()"});
}

TEST_F(SingletonsTest, ConstructorMayAskForAnotherInstanceWhichOutlivesIt) {
  Outer::shared();
  EXPECT_EQ(Inner::existing(), Outer::shared()->inner);
  Singletons::teardown();
  EXPECT_EQ(events(),
            (std::vector<std::string>{"Inner()", "Outer()", "~Outer() with Inner", "~Inner()"}));
}

TEST_F(SingletonsTest, DidCreateRunsOnceOwnedAfterConstruction) {
  Service::shared();
  Service::shared();
  EXPECT_EQ(events(), (std::vector<std::string>{"Service()", "didCreate()"}));
}

template <int N>
struct Numbered : SharedInstance<Numbered<N>> {
  Numbered() { events().push_back("make " + std::to_string(N)); }
  ~Numbered() { events().push_back("destroy " + std::to_string(N)); }
};

TEST_F(SingletonsTest, TeardownDestroysInReverseOrderOfCreation) {
  Numbered<2>::shared();
  Numbered<1>::shared();
  Numbered<3>::shared();
  events().clear();
  Singletons::teardown();
  EXPECT_EQ(events(), (std::vector<std::string>{"destroy 3", "destroy 1", "destroy 2"}));
  EXPECT_EQ(Singletons::count(), 0u);
  EXPECT_FALSE(Singletons::isTearingDown());
}

TEST_F(SingletonsTest, InstanceIsFreshAfterTeardown) {
  Plain::shared();
  Singletons::teardown();
  EXPECT_EQ(Plain::existing(), nullptr);
  Plain::shared();
  EXPECT_EQ(events(), (std::vector<std::string>{"Plain()", "~Plain()", "Plain()"}));
}

TEST_F(SingletonsTest, FastReferenceFollowsCreationAndTeardown) {
  Plain& first = Plain::ref();
  EXPECT_EQ(&first, Plain::shared().get());
  EXPECT_EQ(&Plain::ref(), &first);
  Singletons::teardown();
  Plain::ref();
  EXPECT_EQ(events(), (std::vector<std::string>{"Plain()", "~Plain()", "Plain()"}));
}

TEST_F(SingletonsTest, CopyHeldElsewhereDelaysDestructionNotTeardown) {
  auto held = Plain::shared();
  Singletons::teardown();
  EXPECT_EQ(events(), std::vector<std::string>{"Plain()"});
  EXPECT_EQ(Plain::existing(), nullptr);
  held.reset();
  EXPECT_EQ(events(), (std::vector<std::string>{"Plain()", "~Plain()"}));
}

struct Late;

struct Early : SharedInstance<Early> {
  ~Early();
};

struct Late : SharedInstance<Late> {
  ~Late() {
    auto early = Early::shared();
    events().push_back(early ? "Late reached Early" : "Late found nothing");
  }
};

// Already destroyed: existing() says so without complaint.
Early::~Early() { events().push_back(Late::existing() ? "Late still there" : "Late gone"); }

TEST_F(SingletonsTest, AskingDuringTeardownIsLoggedAsAnError) {
  Early::shared();
  Late::shared();
  SystemLog::Capture log;
  Singletons::teardown();
  EXPECT_EQ(events(), (std::vector<std::string>{"Late reached Early", "Late gone"}));
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, LogType::Error);
  EXPECT_NE(entries[0].text.find("during teardown"), std::string::npos);
}

// Fails to construct until told otherwise.
struct Fragile : SharedInstance<Fragile> {
  static bool& refuse() {
    static bool value = true;
    return value;
  }
  Fragile() {
    if (refuse()) throw std::runtime_error("not now");
    events().push_back("Fragile()");
  }
};

TEST_F(SingletonsTest, ConstructorThatThrowsLeavesNoInstanceAndTheNextRequestTriesAgain) {
  Fragile::refuse() = true;
  EXPECT_THROW(Fragile::shared(), std::runtime_error);
  EXPECT_EQ(Fragile::existing(), nullptr);
  EXPECT_EQ(Singletons::count(), 0u);
  Fragile::refuse() = false;
  EXPECT_NE(Fragile::shared(), nullptr);
  EXPECT_EQ(events(), std::vector<std::string>{"Fragile()"});
}

}  // namespace
}  // namespace orvane::platform
