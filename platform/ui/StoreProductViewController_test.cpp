#include "platform/ui/StoreProductViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

struct Closer : StoreProductViewControllerDelegate {
  int finished = 0;
  void productViewControllerDidFinish(StoreProductViewController& controller) override {
    ++finished;
    controller.dismissViewControllerAnimated(false);
  }
};

struct Loaded {
  bool called = false;
  bool result = false;
  std::optional<Error> error;
  bool onMain = false;
};

class StoreProductViewControllerTest : public test::UITest {
 protected:
  StoreProductViewController::LoadCompletion recordInto(Loaded& loaded) {
    return [&loaded](bool result, const std::optional<Error>& error) {
      loaded = {true, result, error, dispatch::isMainThread()};
    };
  }
  std::shared_ptr<StoreProductViewController> page = std::make_shared<StoreProductViewController>();
};

TEST_F(StoreProductViewControllerTest, ALoadAnswersAsTheSandboxSaysAndIsRecorded) {
  struct Case {
    const char* name;
    std::optional<Error> failure;
    bool withoutError;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"loads", std::nullopt, false, true},
      {"fails with an error", Error("SKErrorDomain", 5, "not found"), false, false},
      {"fails without an error", std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreProductViewController::Sandbox::reset();
    StoreProductViewController::Sandbox::failLoads(c.failure);
    StoreProductViewController::Sandbox::failLoadsWithoutError(c.withoutError);
    Loaded loaded;
    page->loadProductWithParameters({{"id", 123456789}}, recordInto(loaded));
    EXPECT_FALSE(loaded.called) << "the answer comes later";
    env.runUntilIdle();
    ASSERT_TRUE(loaded.called);
    EXPECT_EQ(loaded.result, c.expected);
    EXPECT_EQ(loaded.error.has_value(), c.failure.has_value());
    EXPECT_TRUE(loaded.onMain);
    EXPECT_EQ(StoreProductViewController::Sandbox::loads(),
              (std::vector<Json>{{{"id", 123456789}}}));
    EXPECT_EQ(page->loadedParameters()["id"], 123456789);
  }
}

TEST_F(StoreProductViewControllerTest, ALateAnswerComesAfterItsDelay) {
  StoreProductViewController::Sandbox::setDelivery(StoreDelivery::onMain(std::chrono::seconds(2)));
  Loaded loaded;
  page->loadProductWithParameters({{"id", 1}}, recordInto(loaded));
  env.advance(std::chrono::milliseconds(1999));
  EXPECT_FALSE(loaded.called);
  env.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(loaded.called);
}

TEST_F(StoreProductViewControllerTest, ClosingTellsTheDelegateOnlyWhilePresented) {
  auto closer = std::make_shared<Closer>();
  page->setDelegate(closer);
  EXPECT_FALSE(page->close()) << "not presented";
  auto root = test::named("GameViewController");
  auto window = show(root);
  root->presentViewController(page, false);
  env.runUntilIdle();
  EXPECT_TRUE(page->close());
  env.runUntilIdle();
  EXPECT_EQ(closer->finished, 1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(page->className(), "SKStoreProductViewController");
}

TEST_F(StoreProductViewControllerTest, AnAttachedObjectLivesAsLongAsThePage) {
  auto attached = std::make_shared<int>(7);
  std::weak_ptr<int> weak = attached;
  page->attach(std::move(attached));
  EXPECT_FALSE(weak.expired());
  page.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace orvane::platform::ui
