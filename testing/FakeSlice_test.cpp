/*
 * Checks how long a fake stays findable by name (within its scope, across a simulated restart,
 * beside a rival registration) and which selectors it declares. The tests look the class up
 * through greeter() and compare the result with the pointer the FakeSlice holds. Both fake types
 * use the one name KVGreeter, so the same lookup serves them all.
 */
#include "testing/FakeSlice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/TestEnvironment.h"

namespace orvane::test {
namespace {

struct KVGreeterByName {
  virtual ~KVGreeterByName() = default;
  virtual std::string greet() = 0;
};

struct FakeGreeter : KVGreeterByName {
  using Slice = KVGreeterByName;
  static constexpr const char* kClassName = "KVGreeter";
  explicit FakeGreeter(std::string word = "hello") : word(std::move(word)) {}
  std::string greet() override {
    ++greetings;
    return word;
  }
  std::string word;
  int greetings = 0;
};

std::shared_ptr<KVGreeterByName> greeter() {
  return platform::ClassRegistry::instance<KVGreeterByName>("KVGreeter");
}

class FakeSliceTest : public OrvaneTest {};

TEST_F(FakeSliceTest, TheFakeIsFoundByNameForItsScopeOnly) {
  {
    FakeSlice<FakeGreeter> fake("hi");
    ASSERT_NE(greeter(), nullptr);
    EXPECT_EQ(greeter()->greet(), "hi");
    EXPECT_EQ(fake->greetings, 1);
    EXPECT_EQ(greeter(), fake.get());
  }
  EXPECT_EQ(greeter(), nullptr);
  EXPECT_FALSE(platform::ClassRegistry::shared().hasClass("KVGreeter"));
}

TEST_F(FakeSliceTest, AnotherRegistrationMadeMeanwhileStays) {
  auto real = std::make_shared<FakeGreeter>("real");
  {
    FakeSlice<FakeGreeter> fake;
    // This later registration takes over the name. The FakeSlice destructor unregisters with its
    // own registration number, so it leaves the newer entry alone.
    platform::ClassRegistry::shared().registerInstance<KVGreeterByName>("KVGreeter",
                                                                        [real] { return real; });
  }
  EXPECT_EQ(greeter(), real);
}

TEST_F(FakeSliceTest, ARestartForgetsTheFakeUntilItIsInstalledAgain) {
  FakeSlice<FakeGreeter> fake;
  env.restart();
  EXPECT_EQ(greeter(), nullptr);
  // The fake still holds the number of the registration the restart wiped out; install() gives
  // that up before it registers the same object again, so the lookup yields the same pointer.
  fake.install();
  EXPECT_EQ(greeter(), fake.get());
  fake.uninstall();
  EXPECT_EQ(greeter(), nullptr);
}

// A fake that answers only some of the class's selectors.
struct PartialGreeter : FakeGreeter {
  explicit PartialGreeter(std::vector<std::string> answered) : answered(std::move(answered)) {}
  std::vector<std::string> selectors() const { return answered; }
  std::vector<std::string> answered;
};

TEST_F(FakeSliceTest, TheFakeDeclaresTheSelectorsItAnswers) {
  const auto& registry = platform::ClassRegistry::shared();
  {
    FakeSlice<FakeGreeter> plain;
    // FakeGreeter has no selectors() member, so install() registers it with an empty list.
    EXPECT_FALSE(registry.responds("KVGreeter", "-greet")) << "nothing declared";
  }
  // The vector type is spelled out because FakeSlice's forwarding constructor cannot deduce a bare
  // brace list.
  FakeSlice<PartialGreeter> partial(std::vector<std::string>{"-greet", "+sharedGreeter"});
  EXPECT_TRUE(registry.responds("KVGreeter", "-greet"));
  EXPECT_TRUE(registry.responds("KVGreeter", "+sharedGreeter"));
  EXPECT_FALSE(registry.responds("KVGreeter", "-wave"));
  partial.uninstall();
  EXPECT_FALSE(registry.responds("KVGreeter", "-greet"));
}

}  // namespace
}  // namespace orvane::test
