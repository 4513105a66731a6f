#include "platform/base/ClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/system/SystemLog.h"

namespace orvane::platform {
namespace {

struct KVGreeterByName {
  virtual ~KVGreeterByName() = default;
  virtual std::string greet(const std::string& name) = 0;
};

struct KVCounterByName {
  virtual ~KVCounterByName() = default;
  virtual int count() = 0;
};

struct KVGreeter : KVGreeterByName {
  std::string greet(const std::string& name) override { return "hello " + name; }
};

class ClassRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { ClassRegistry::shared().clear(); }
  ClassRegistry& registry = ClassRegistry::shared();
};

void registerClasses(ClassRegistry& registry) {
  registry.registerClass("KVDemo", {
                                       {"+sum:with:",
                                        [](const std::vector<Json>& args) -> Json {
                                          return args.at(0).get<int>() + args.at(1).get<int>();
                                        }},
                                       {"-reset", [](const std::vector<Json>&) { return Json(); }},
                                   });
}

TEST_F(ClassRegistryTest, CallsDynamicEntriesByClassAndSelector) {
  registerClasses(registry);
  EXPECT_EQ(registry.call("KVDemo", "+sum:with:", {2, 3}), Json(5));
  auto reset = registry.call("KVDemo", "-reset");
  ASSERT_TRUE(reset.has_value());
  EXPECT_TRUE(reset->is_null());
  EXPECT_TRUE(registry.responds("KVDemo", "+sum:with:"));
  EXPECT_TRUE(registry.hasClass("KVDemo"));
}

TEST_F(ClassRegistryTest, MissingClassOrSelectorIsAnAnswer) {
  registerClasses(registry);
  const std::pair<const char*, const char*> missing[] = {
      {"KVMissing", "+sum:with:"},
      {"KVDemo", "+product:with:"},
      {"KVDemo", "-sum:with:"},  // the class method only
      {"KVDemo", "sum:with:"},
      {"KVDemo", "+sum:with"},
      {"", ""},
  };
  for (const auto& [className, selector] : missing) {
    EXPECT_EQ(registry.call(className, selector, {1, 2}), std::nullopt)
        << className << " " << selector;
    EXPECT_FALSE(registry.responds(className, selector)) << className << " " << selector;
  }
  EXPECT_FALSE(registry.hasClass("KVMissing"));
}

TEST_F(ClassRegistryTest, MethodThatFailsOnItsArgumentsFailsOnlyThatCall) {
  registerClasses(registry);
  SystemLog::Capture log;
  EXPECT_EQ(registry.call("KVDemo", "+sum:with:", {"two", 3}), std::nullopt);
  EXPECT_EQ(registry.call("KVDemo", "+sum:with:", {}), std::nullopt);
  EXPECT_TRUE(log.contains("KVDemo +sum:with: failed"));
  EXPECT_EQ(registry.call("KVDemo", "+sum:with:", {1, 1}), Json(2));
}

TEST_F(ClassRegistryTest, RegisteringAgainAddsAndReplacesEntries) {
  registerClasses(registry);
  registry.registerClass("KVDemo", {{"+sum:with:", [](const std::vector<Json>&) { return 0; }},
                                    {"+version", [](const std::vector<Json>&) { return "1.0"; }}});
  EXPECT_EQ(registry.call("KVDemo", "+sum:with:", {2, 3}), Json(0));
  EXPECT_EQ(registry.call("KVDemo", "+version"), Json("1.0"));
  EXPECT_TRUE(registry.responds("KVDemo", "-reset"));
}

TEST_F(ClassRegistryTest, AnEntryKeptByACallerIsCalledAsTheRegistryWould) {
  registerClasses(registry);
  auto sum = registry.method("KVDemo", "+sum:with:");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(ClassRegistry::invoke(*sum, "KVDemo", "+sum:with:", {2, 3}), Json(5));
  SystemLog::Capture log;
  EXPECT_EQ(ClassRegistry::invoke(*sum, "KVDemo", "+sum:with:", {"two", 3}), std::nullopt);
  EXPECT_TRUE(log.contains("KVDemo +sum:with: failed"));
  EXPECT_EQ(registry.method("KVDemo", "+missing"), nullptr);
  EXPECT_EQ(registry.method("KVMissing", "+sum:with:"), nullptr);
}

TEST_F(ClassRegistryTest, EveryChangeMovesTheGeneration) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  ClassRegistry::Registration registration = 0;
  auto greeter = std::make_shared<KVGreeter>();
  const Case cases[] = {
      {"a class", [&] { registerClasses(registry); }},
      {"an entry again",
       [&] {
         registry.registerClass("KVDemo",
                                {{"+version", [](const std::vector<Json>&) { return "2"; }}});
       }},
      {"a slice",
       [&] {
         registration =
             registry.registerInstance<KVGreeterByName>("KVGreeter", [greeter] { return greeter; });
       }},
      {"the slice out",
       [&] { registry.unregisterInstance<KVGreeterByName>("KVGreeter", registration); }},
      {"everything out", [&] { registry.clear(); }},
  };
  for (const auto& c : cases) {
    const uint64_t before = registry.generation();
    c.change();
    EXPECT_NE(registry.generation(), before) << c.name;
  }
  const uint64_t now = registry.generation();
  registry.call("KVDemo", "+version");
  registry.responds("KVDemo", "+version");
  EXPECT_EQ(registry.generation(), now) << "looking changes nothing";
}

TEST_F(ClassRegistryTest, TypedSliceIsFoundByItsType) {
  auto greeter = std::make_shared<KVGreeter>();
  registry.registerInstance<KVGreeterByName>("KVGreeter", [greeter] { return greeter; },
                                             {"-greet:"});

  auto found = ClassRegistry::instance<KVGreeterByName>("KVGreeter");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->greet("ann"), "hello ann");
  EXPECT_EQ(found, greeter);

  EXPECT_EQ(ClassRegistry::instance<KVCounterByName>("KVGreeter"), nullptr);
  EXPECT_EQ(ClassRegistry::instance<KVGreeterByName>("KVMissing"), nullptr);
  EXPECT_TRUE(registry.responds("KVGreeter", "-greet:"));
  EXPECT_FALSE(registry.responds("KVGreeter", "-count"));
  EXPECT_EQ(registry.call("KVGreeter", "-greet:", {"ann"}), std::nullopt);
}

TEST_F(ClassRegistryTest, GetterWithoutAnInstanceGivesNull) {
  registry.registerInstance<KVGreeterByName>("KVLate", [] { return nullptr; });
  registry.registerInstance<KVCounterByName>("KVEmpty", nullptr);
  EXPECT_TRUE(registry.hasClass("KVLate"));
  EXPECT_EQ(ClassRegistry::instance<KVGreeterByName>("KVLate"), nullptr);
  EXPECT_EQ(ClassRegistry::instance<KVCounterByName>("KVEmpty"), nullptr);
}

TEST_F(ClassRegistryTest, ARegistrationIsTakenOutOnlyWhileItIsTheCurrentOne) {
  auto first = std::make_shared<KVGreeter>();
  auto second = std::make_shared<KVGreeter>();
  const auto firstRegistration = registry.registerInstance<KVGreeterByName>(
      "KVGreeter", [first] { return first; }, {"-greet:"});
  const auto secondRegistration =
      registry.registerInstance<KVGreeterByName>("KVGreeter", [second] { return second; });
  EXPECT_NE(firstRegistration, secondRegistration);

  registry.unregisterInstance<KVGreeterByName>("KVGreeter", firstRegistration);
  EXPECT_EQ(ClassRegistry::instance<KVGreeterByName>("KVGreeter"), second) << "a replaced one";
  registry.unregisterInstance<KVCounterByName>("KVGreeter", secondRegistration);
  EXPECT_EQ(ClassRegistry::instance<KVGreeterByName>("KVGreeter"), second) << "another type";
  registry.unregisterInstance<KVGreeterByName>("KVMissing", secondRegistration);

  registry.unregisterInstance<KVGreeterByName>("KVGreeter", secondRegistration);
  EXPECT_EQ(ClassRegistry::instance<KVGreeterByName>("KVGreeter"), nullptr);
  EXPECT_FALSE(registry.responds("KVGreeter", "-greet:"));
  EXPECT_FALSE(registry.hasClass("KVGreeter"));
}

TEST_F(ClassRegistryTest, TakingOutASliceKeepsTheClassMethodsAndOtherSlices) {
  registerClasses(registry);
  const auto greeter = registry.registerInstance<KVGreeterByName>(
      "KVDemo", [] { return std::make_shared<KVGreeter>(); }, {"-greet:"});
  registry.unregisterInstance<KVGreeterByName>("KVDemo", greeter);
  EXPECT_TRUE(registry.hasClass("KVDemo"));
  EXPECT_EQ(registry.call("KVDemo", "+sum:with:", {1, 2}), Json(3));
  EXPECT_FALSE(registry.responds("KVDemo", "-greet:"));

  const auto counter = registry.registerInstance<KVCounterByName>("KVBoth", nullptr, {"-count"});
  const auto kept = registry.registerInstance<KVGreeterByName>(
      "KVBoth", [] { return std::make_shared<KVGreeter>(); }, {"-greet:"});
  registry.unregisterInstance<KVCounterByName>("KVBoth", counter);
  EXPECT_NE(ClassRegistry::instance<KVGreeterByName>("KVBoth"), nullptr);
  EXPECT_TRUE(registry.responds("KVBoth", "-greet:"));
  registry.unregisterInstance<KVGreeterByName>("KVBoth", kept);
  EXPECT_FALSE(registry.hasClass("KVBoth"));
}

TEST_F(ClassRegistryTest, BothFormsShareOneClassName) {
  registry.registerInstance<KVGreeterByName>("KVDemo", [] { return std::make_shared<KVGreeter>(); },
                                             {"-greet:"});
  registerClasses(registry);
  EXPECT_TRUE(registry.responds("KVDemo", "-greet:"));
  EXPECT_TRUE(registry.responds("KVDemo", "+sum:with:"));
  EXPECT_NE(ClassRegistry::instance<KVGreeterByName>("KVDemo"), nullptr);
}

TEST_F(ClassRegistryTest, MethodsAndGettersMayUseTheRegistry) {
  registry.registerClass("KVOuter", {{"+inner", [](const std::vector<Json>&) {
                                        return *ClassRegistry::shared().call("KVInner", "+value");
                                      }}});
  registry.registerClass("KVInner", {{"+value", [](const std::vector<Json>&) { return 7; }}});
  registry.registerInstance<KVGreeterByName>("KVGreeter", [] {
    ClassRegistry::shared().hasClass("KVInner");
    return std::make_shared<KVGreeter>();
  });
  EXPECT_EQ(registry.call("KVOuter", "+inner"), Json(7));
  EXPECT_NE(ClassRegistry::instance<KVGreeterByName>("KVGreeter"), nullptr);
}

TEST_F(ClassRegistryTest, ClearForgetsEverything) {
  registerClasses(registry);
  registry.registerInstance<KVGreeterByName>("KVGreeter",
                                             [] { return std::make_shared<KVGreeter>(); });
  EXPECT_EQ(registry.classNames(), (std::vector<std::string>{"KVDemo", "KVGreeter"}));
  registry.clear();
  EXPECT_FALSE(registry.hasClass("KVDemo"));
  EXPECT_EQ(ClassRegistry::instance<KVGreeterByName>("KVGreeter"), nullptr);
  EXPECT_TRUE(registry.classNames().empty());
}

TEST_F(ClassRegistryTest, SeparateRegistryIsIndependentOfTheShared) {
  ClassRegistry local;
  registerClasses(local);
  local.registerInstance<KVGreeterByName>("KVGreeter",
                                          [] { return std::make_shared<KVGreeter>(); });
  EXPECT_EQ(local.call("KVDemo", "+sum:with:", {1, 2}), Json(3));
  EXPECT_NE(local.lookup<KVGreeterByName>("KVGreeter"), nullptr);
  EXPECT_FALSE(registry.hasClass("KVDemo"));
}

TEST_F(ClassRegistryTest, CallsAndRegistrationsFromManyThreads) {
  registerClasses(registry);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (registry.call("KVDemo", "+sum:with:", {i, 1}) != Json(i + 1)) ++wrong;
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 200; ++i) {
      registry.registerClass("KVOther" + std::to_string(i % 10),
                             {{"+x", [](const std::vector<Json>&) { return 1; }}});
    }
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace orvane::platform
