/*
 * Checks that the login classes can be found and used through the registry by name alone. The
 * fixture registers them before each test, on top of the login flow set-up. The calls answer
 * asynchronously, so the tests use settle() or advance() before they read the card or the
 * collected results.
 */
#include "sdk/account/login/AccountLoginClasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/byname/KVLoginServiceByName.h"
#include "testing/support/LoginTestSupport.h"

namespace orvane {
namespace {

using platform::ClassRegistry;

class AccountLoginClassesTest : public test::LoginFlowTest {
 protected:
  void SetUp() override {
    LoginFlowTest::SetUp();
    account::login::registerClasses(ClassRegistry::shared());
  }
};

TEST_F(AccountLoginClassesTest, TheFlowAndTheServiceAreFoundByName) {
  const auto& registry = ClassRegistry::shared();
  // Equal addresses show that the registry hands out the shared manager itself. The cast brings
  // both sides to the interface type, whose address inside the object may differ from the
  // manager's own.
  EXPECT_EQ(ClassRegistry::instance<KVLoginDialogManagerByName>("KVLoginDialogManager").get(),
            static_cast<KVLoginDialogManagerByName*>(&KVLoginDialogManager::sharedManager()));
  for (const char* selector :
       {"+sharedManager", "-showAsyncLoginDialogWithCompletion:", "-performAuth:completion:"}) {
    EXPECT_TRUE(registry.responds("KVLoginDialogManager", selector)) << selector;
  }
  // Only presence is checked, as the factory makes a new slice for each lookup and there is no
  // fixed address to compare.
  EXPECT_TRUE(ClassRegistry::instance<KVLoginServiceByName>("KVLoginService"));
  EXPECT_TRUE(registry.responds("KVLoginService", "+sharedService"));
  EXPECT_TRUE(
      registry.responds("KVLoginService", "-loginWithAppId:iosUuid:countryCode:success:failure:"));
}

TEST_F(AccountLoginClassesTest, TheReLoginCardByName) {
  auto dialog = ClassRegistry::instance<KVLoginDialogManagerByName>("KVLoginDialogManager");
  ASSERT_TRUE(dialog);
  // A null completion is accepted here, and the card still has to appear.
  dialog->showAsyncLoginDialogWithCompletion(nullptr);
  settle();
  auto shown = std::dynamic_pointer_cast<KVLoginCustomDialogView>(card());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->currentType(), KVLoginDialogTypeReLogin);
}

TEST_F(AccountLoginClassesTest, TheAccountLoginByName) {
  auto dialog = ClassRegistry::instance<KVLoginDialogManagerByName>("KVLoginDialogManager");
  dialog->performAuth(1, recorder());
  advance(std::chrono::milliseconds(500));
  // The size is asserted first because front() on an empty container is undefined.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results.front().success);
  EXPECT_EQ(results.front().info["open_id"], test::kAppleOpenId);
}

TEST_F(AccountLoginClassesTest, TheGuestLoginByNameAnswersInTheDictionaryForm) {
  auto service = ClassRegistry::instance<KVLoginServiceByName>("KVLoginService");
  ASSERT_TRUE(service);
  std::vector<Json> answers;
  std::vector<Error> errors;
  service->loginWithAppId(
      test::kLoginAppId, "DEV-1", "CN", [&](const Json& response) { answers.push_back(response); },
      [&](const Error& error) { errors.push_back(error); });
  // The callbacks hold references to the local vectors, so the request has to finish before the
  // test ends.
  settle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["code"], 200);
  EXPECT_EQ(answers[0]["message"], "ok");
  EXPECT_EQ(answers[0]["data"]["uuid"], "U-100");
  EXPECT_EQ(answers[0]["data"]["access_token"], test::kAccessToken);
  EXPECT_EQ(answers[0]["data"]["device_uuid"], "DEV-SERVER");
  // The guest flag is not among the arguments passed above; it is added on the way to the request
  // body.
  EXPECT_EQ(loginBodies().back()["is_guest"], 1);

  // An empty app id comes back through the failure callback, with exactly one error after both
  // calls.
  service->loginWithAppId(
      "", "DEV-1", "CN", [&](const Json& response) { answers.push_back(response); },
      [&](const Error& error) { errors.push_back(error); });
  settle();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -1001);
}

}  // namespace
}  // namespace orvane
