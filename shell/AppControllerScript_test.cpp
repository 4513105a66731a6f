// The game script's calls of AppController's class methods, through the engine's reflection
// bridge, with the SDK's own facade and a local payment server.
#include "shell/AppControllerScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/Bundle.h"
#include "platform/system/PaymentQueue.h"
#include "platform/system/ProductsRequest.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"
#include "shell/AppController.h"
#include "shell/ProgressViews.h"
#include "testing/support/ScriptBridgeTestSupport.h"

namespace orvane::shell {
namespace {

using namespace std::chrono_literals;
using platform::PaymentQueue;
using platform::ProductsRequest;
using platform::engine::EngineSandbox;
using Outcome = PaymentQueue::Sandbox::Outcome;
using Strings = std::vector<std::string>;

using AppControllerScriptTest = test::ScriptBridgeTest;

// Every class method the script may call, as the game knows them.
const Strings kScriptSelectors = {
    "gainIOSKRTVersion",
    "customTrackerWithName:andDictString:",
    "saveUserDataWithString:",
    "getUserData",
    "sendJSONCommand:data:",
    "sendUserMsg:",
    "senDcosJsString2:",
    "loginStateCodeDescription:",
    "accountBind",
    "accountUnbind",
    "getAccountBindState",
    "setLanguage:",
    "getOrCreateLoginUUID",
    "requestReview",
    "openAppStoreAction",
    "copyTextToClipboard:",
    "fetchIPGeo",
    "vibrateWithType:",
    "thinkingSetSuperPropertiesJsonStr:",
    "thinkingSetSuperPropertiesJsonStr",
    "thinkingTrackEventWithKey:jsonStr:",
    "thinkingTrackEventWithKey:",
    "thinkingTrackEventWithKey",
    "thinkingTrackUserProperty:",
    "thinkingUser_setOnceWithKey:",
    "setUserScene:level:jsonStr:",
    "requestProductsWithIdentifiers:",
    "requestProductsWithIdentifiers",
    "launchInAppPurchase:",
    "restoreInAppPurchase",
    "restoreInAppPurchase:",
    "showRestoreLoadingHUD",
    "fetchUnacknowledgedOrders",
    "acknowledgeInAppPurchase:",
    "showRewardedVideo",
    "showRewardedVideo:",
    "showInterstitialForScene:",
    "hiddenBanner",
    "showBannerAd:position:isRemove:",
    "showTestAD",
    "setRemoveAd:isRemove:",
};

// Compares the table with the list above as sorted lists, so a missing, an extra or a doubled
// selector fails, while the order in the table is free. A method added to the table has to be
// added to the list as well.
TEST_F(AppControllerScriptTest, TheTableHoldsExactlyTheScriptMethods) {
  Strings selectors;
  for (const auto& method : appControllerScriptMethods()) {
    selectors.push_back(method.selector);
    const auto colons = std::count(method.selector.begin(), method.selector.end(), ':');
    // A selector takes one argument for each colon, so "setUserScene:level:jsonStr:" must declare
    // three types. A table row with a type too many or too few is caught here.
    EXPECT_EQ(method.arguments.size(), static_cast<size_t>(colons)) << method.selector;
  }
  std::sort(selectors.begin(), selectors.end());
  Strings expected = kScriptSelectors;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(selectors, expected);
  for (const auto& selector : kScriptSelectors) {
    // Asks the shared registry and not the table, which shows that the methods were also
    // registered under AppController. The + marks a class method.
    EXPECT_TRUE(platform::ClassRegistry::shared().responds("AppController", "+" + selector))
        << selector;
  }
}

// The bridge answers in the same way for a selector missing from the table, a class that offers
// the script nothing and a class that doesn't exist. The script therefore can't tell from the
// error whether a native method of that name exists.
TEST_F(AppControllerScriptTest, NothingElseIsReachableFromScript) {
  struct Case {
    std::string call;
    std::string method;
  };
  const Case cases[] = {
      {"'AppController', 'keyWindow'", "+[AppController keyWindow]"},
      {"'AppController', 'topMostViewController'", "+[AppController topMostViewController]"},
      {"'AppController', 'topViewControllerFrom:', null",
       "+[AppController topViewControllerFrom:]"},
      {"'AppController', 'window'", "+[AppController window]"},
      {"'AppController', 'senDcosJsString:', 'x'", "+[AppController senDcosJsString:]"},
      {"'AppController', 'applicationWillTerminate:', null",
       "+[AppController applicationWillTerminate:]"},
      {"'OVInterstitialScenes', 'isBuiltInScene:', 'x'", "+[OVInterstitialScenes isBuiltInScene:]"},
      {"'OVBannerScenes', 'allBannerScenes'", "+[OVBannerScenes allBannerScenes]"},
      {"'OrvaneSDKPublic', 'sharedInstance'", "+[OrvaneSDKPublic sharedInstance]"},
      {"'NoSuchClass', 'getUserData'", "+[NoSuchClass getUserData]"},
  };
  Strings expectedLines;
  for (const auto& c : cases) {
    const std::string message = "jsb.reflection.callStaticMethod: no script method " + c.method;
    EXPECT_EQ(script(c.call), Json("threw " + message)) << c.call;
    expectedLines.push_back(message);
  }
  // The whole log is compared, so each refusal writes exactly one line, in call order, with the
  // same text that was thrown.
  EXPECT_EQ(EngineSandbox::logLines(), expectedLines);
}

// Arguments are checked in two stages. A wrong count is refused with a message saying what the
// method takes; a wrong type gives the script only "failed", while the position and the type found
// go to the log. No value is converted to fit: 1 is not taken as a boolean, 1.5 is not rounded and
// '1' is not parsed.
TEST_F(AppControllerScriptTest, WrongArgumentsRaiseAndAreLogged) {
  struct Case {
    std::string selector;
    std::string arguments;
    std::string reason;  // empty: refused by count before the method is reached
  };
  const Case cases[] = {
      {"setLanguage:", "", ""},
      {"setLanguage:", "'en', 'ja'", ""},
      {"getUserData", "1", ""},
      {"setLanguage:", "3", "argument 1 is an integer, not text or null"},
      {"saveUserDataWithString:", "{a: 1}", "argument 1 is an object, not text or null"},
      {"launchInAppPurchase:", "true", "argument 1 is a boolean, not text or null"},
      {"loginStateCodeDescription:", "'1'", "argument 1 is a string, not a signed integer"},
      {"loginStateCodeDescription:", "1.5", "argument 1 is a number, not a signed integer"},
      {"loginStateCodeDescription:", "null", "argument 1 is null, not a signed integer"},
      {"vibrateWithType:", "2147483648", "argument 1 is an integer, not a signed 32-bit integer"},
      {"vibrateWithType:", "-2147483649", "argument 1 is an integer, not a signed 32-bit integer"},
      {"setRemoveAd:isRemove:", "1, 1", "argument 2 is an integer, not a boolean"},
      {"setUserScene:level:jsonStr:", "'s', 'x', '{}'",
       "argument 2 is a string, not a signed integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector + "(" + c.arguments + ")");
    const std::string method = "+[AppController " + c.selector + "]";
    // The bridge raises a script error, and the helper hands it back as text beginning with
    // "threw", so a refused call still returns a string here.
    const Json result = call(c.selector, c.arguments);
    ASSERT_TRUE(result.is_string());
    if (c.reason.empty()) {
      EXPECT_NE(result.get<std::string>().find("threw jsb.reflection.callStaticMethod: " + method +
                                               " takes"),
                std::string::npos)
          << result;
    } else {
      EXPECT_EQ(result, Json("threw jsb.reflection.callStaticMethod: " + method + " failed"));
      EXPECT_TRUE(env.log().contains("AppController +" + c.selector + " failed: " + c.reason));
    }
  }
  // Both kinds of refusal leave one line each in the engine's log, which makes the count equal to
  // the number of cases.
  EXPECT_EQ(EngineSandbox::logLines().size(), std::size(cases));
}

TEST_F(AppControllerScriptTest, TheEdgesOfTheIntegerRangesPass) {
  // 2147483647 and -2147483648 are the last values that fit in 32 bits; one step beyond either is
  // refused in the test above.
  EXPECT_EQ(call("vibrateWithType:", "2147483647"), Json("<undefined>"));
  EXPECT_EQ(call("vibrateWithType:", "-2147483648"), Json("<undefined>"));
  // Integral script numbers below 9e15 in size arrive as integers.
  EXPECT_EQ(call("loginStateCodeDescription:", "8999999999999999"), Json("未知/尚未登录"));
  EXPECT_EQ(call("loginStateCodeDescription:", "-8999999999999999"), Json("未知/尚未登录"));
  // This value is no longer below the limit, so it doesn't arrive as an integer and the type check
  // refuses it. One less, 8999999999999999, passed above.
  EXPECT_EQ(call("loginStateCodeDescription:", "9000000000000000"),
            Json("threw jsb.reflection.callStaticMethod: +[AppController "
                 "loginStateCodeDescription:] failed"));
}

// Text arguments accept both null and undefined as no text, and the engine log stays empty because
// neither counts as a wrong type. Of these calls only sendUserMsg: sends on the user channel, and
// it sends empty text.
TEST_F(AppControllerScriptTest, NullOrUndefinedTextPassesAsNone) {
  EXPECT_EQ(call("setLanguage:", "null"), Json("<undefined>"));
  EXPECT_EQ(call("setLanguage:", "undefined"), Json("<undefined>"));
  EXPECT_EQ(call("sendUserMsg:", "undefined"), Json("<undefined>"));
  EXPECT_EQ(call("thinkingUser_setOnceWithKey:", "null"), Json("<undefined>"));
  EXPECT_EQ(call("customTrackerWithName:andDictString:", "null, undefined"), Json("<undefined>"));
  EXPECT_EQ(userMessages(), Strings{""});
  EXPECT_TRUE(EngineSandbox::logLines().empty());
}

TEST_F(AppControllerScriptTest, UserDataIsKeptUnderItsKeyAndSentOnTheUserChannel) {
  // Has to come before the first save, since it shows the answer for a user with no stored data,
  // which is "0" and not empty text.
  call("getUserData");
  // Mixes double quotes, an apostrophe, backslashes and a line break, so an escaping mistake on
  // the way in, in the store or on the way back out would change the text.
  const std::string text = "{\"coins\":5,\"name\":\"it's \\\"me\\\"\"}\nline";
  call("saveUserDataWithString:", Json(text).dump());
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("ccosUseData"), text);
  call("getUserData");
  // Saving none keeps the empty text, never "(null)".
  call("saveUserDataWithString:", "null");
  call("getUserData");
  // Three reads, three messages: "0" before any save, the exact text after the first save, and
  // empty text after saving null. Saving sends nothing by itself.
  EXPECT_EQ(userMessages(), (Strings{"0", text, ""}));
}

// The command and its data are wrapped in one object with the keys cmd and data. A null command
// becomes empty text and null data an empty object, while arrays and plain numbers pass as they
// are. NaN and Infinity have no JSON form, so nothing is sent for them.
TEST_F(AppControllerScriptTest, JSONCommandsAndTheirFailure) {
  struct Case {
    std::string arguments;
    std::optional<std::string> sent;
  };
  const Case cases[] = {
      {"'start', {level: 3, tags: ['a']}", R"({"cmd":"start","data":{"level":3,"tags":["a"]}})"},
      {"null, null", R"({"cmd":"","data":{}})"},
      {"'list', [1, 'two']", R"({"cmd":"list","data":[1,"two"]})"},
      {"'n', 2.5", R"({"cmd":"n","data":2.5})"},
      {"'nan', NaN", std::nullopt},
      {"'inf', Infinity", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const size_t before = userMessages().size();
    // The return value is the same whether or not the message went out, so a failure to serialize
    // shows only in the log.
    EXPECT_EQ(call("sendJSONCommand:data:", c.arguments), Json("<undefined>"));
    const auto after = userMessages();
    if (c.sent) {
      ASSERT_EQ(after.size(), before + 1);
      EXPECT_EQ(after.back(), *c.sent);
    } else {
      EXPECT_EQ(after.size(), before);
    }
  }
  EXPECT_TRUE(env.log().contains("sendJSONCommand serialize failed: "));
}

// Codes 0 to 5 have texts of their own. Those outside, such as 6 and -7, share the text of -1.
TEST_F(AppControllerScriptTest, LoginStateTexts) {
  const std::pair<int64_t, const char*> cases[] = {
      {-1, "未知/尚未登录"}, {0, "已登出"},        {1, "登录成功"},
      {2, "登录失败"},       {3, "异地登录"},      {4, "设备冲突"},
      {5, "账号冲突"},       {6, "未知/尚未登录"}, {-7, "未知/尚未登录"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(call("loginStateCodeDescription:", std::to_string(code)), Json(text)) << code;
  }
}

// Letter case doesn't matter, and Chinese codes may use a dash or an underscore. Apart from that
// the whole text has to match: "pt" gives 6 but "pt-BR" gives 0, and " en" gives 0 because spaces
// are not trimmed. No text gives 0 too.
TEST_F(AppControllerScriptTest, TheLanguageTextMapsToTheLoginDialogLanguage) {
  const std::pair<std::optional<std::string>, int64_t> cases[] = {
      {"zh-Hans", 1}, {"ZH_CN", 1}, {"zh-cn", 1}, {"zh-hant", 2}, {"zh_TW", 2},      {"ZH-TW", 2},
      {"en", 3},      {"EN", 3},    {"ja", 4},    {"JP", 4},      {"ko", 5},         {"pt", 6},
      {"pt-BR", 0},   {"en-US", 0}, {"", 0},      {"system", 0},  {std::nullopt, 0}, {" en", 0},
  };
  for (const auto& [text, type] : cases) {
    // Calls the mapping directly, as the script method returns nothing and wouldn't show the
    // number.
    EXPECT_EQ(AppController::loginDialogLanguageType(text), type) << description(text);
  }
}

TEST_F(AppControllerScriptTest, TheLoginUUIDIsTheKeychainsAndStaysTheSame) {
  const Json first = call("getOrCreateLoginUUID");
  ASSERT_TRUE(first.is_string());
  EXPECT_FALSE(first.get<std::string>().empty());
  EXPECT_EQ(call("getOrCreateLoginUUID"), first);
  // Reading the manager directly shows that the script gets the stored identifier itself and not
  // one made for the bridge.
  EXPECT_EQ(KVKeychainUUIDManager::getOrCreateLoginUUID(), first.get<std::string>());
}

TEST_F(AppControllerScriptTest, TheKRTVersionComesFromTheInformationList) {
  // Before the information list below is in place there is no version, and the script gets
  // undefined instead of empty text.
  EXPECT_EQ(call("gainIOSKRTVersion"), Json("<undefined>"));
  writeBundleFile("Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>KRTVersion</key><string>2.4.1</string></dict></plist>\n");
  // The path is set after the file is written, so the list is there by the time the main bundle is
  // pointed at it.
  platform::Bundle::setMainBundlePath(bundle);
  EXPECT_EQ(call("gainIOSKRTVersion"), Json("2.4.1"));
}

TEST_F(AppControllerScriptTest, APurchaseEndsInItsMessageAndTakesTheViewDown) {
  // Holding the payment keeps the purchase open, which gives the test a moment in which the view
  // can be seen. With an outcome that completes at once the view would already be gone when the
  // call returns.
  PaymentQueue::Sandbox::setOutcome(Outcome::hold());
  const size_t before = messages().size();
  EXPECT_EQ(call("launchInAppPurchase:", "'coins_100'"), Json("<undefined>"));
  EXPECT_TRUE(isPurchaseViewUp()) << "up while the store works";
  // Stops the test if no payment for the product is waiting, since the checks that follow would
  // then mean nothing.
  ASSERT_TRUE(PaymentQueue::Sandbox::approve("coins_100"));
  env.runUntilIdle();
  const auto finished = PaymentQueue::Sandbox::finished();
  ASSERT_EQ(finished.size(), 1u);
  // The message joins the product and the transaction's own identifier with a dash, the form that
  // acknowledgeInAppPurchase: later takes apart. The transaction must also have been finished with
  // the store, exactly once.
  EXPECT_EQ(messagesSince(before),
            Strings{"iOSBuySendMsg-coins_100-" + *finished[0].transactionIdentifier});
  EXPECT_FALSE(isPurchaseViewUp());
}

// Whatever goes wrong, the script gets the same "iOSBuySendMsg-0", with neither a product nor a
// reason. A deferred purchase ends this way too, and in each case the view is taken down.
TEST_F(AppControllerScriptTest, EveryOtherPurchaseEndingIsTheFailureMessage) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* product;
  };
  const Case cases[] = {
      {"empty product id", [] {}, "''"},
      {"no product id", [] {}, "null"},
      {"unknown product", [] {}, "'unknown'"},
      {"payments not allowed", [] { PaymentQueue::Sandbox::setCanMakePayments(false); },
       "'coins_100'"},
      {"cancelled", [] { PaymentQueue::Sandbox::setOutcome(Outcome::fail(2)); }, "'coins_100'"},
      {"deferred", [] { PaymentQueue::Sandbox::setOutcome(Outcome::defer()); }, "'coins_100'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sandbox settings last from one case to the next, so both are put back before arrange()
    // changes one. Otherwise the ban on payments would still hold in the cancelled case, which
    // would then pass for the wrong reason.
    PaymentQueue::Sandbox::setCanMakePayments(true);
    PaymentQueue::Sandbox::setOutcome(Outcome::purchase());
    c.arrange();
    const size_t before = messages().size();
    call("launchInAppPurchase:", c.product);
    EXPECT_EQ(messagesSince(before), Strings{"iOSBuySendMsg-0"});
    EXPECT_FALSE(isPurchaseViewUp());
  }
}

TEST_F(AppControllerScriptTest, TheProductListArrivesAsItsMessage) {
  // The list passed in has no effect: it names only 'ignored', yet the message still carries
  // coins_100.
  call("requestProductsWithIdentifiers:", "['ignored']");
  const auto sent = messages();
  ASSERT_EQ(sent.size(), 1u);
  // rfind with position 0 tests for a prefix. Each product follows as identifier, price and
  // currency joined by colons, as in coins_100:0.99:USD.
  EXPECT_EQ(sent[0].rfind("gaiIOSProductList-", 0), 0u);
  EXPECT_NE(sent[0].find("coins_100:0.99:USD"), std::string::npos) << sent[0];
}

// The cut is made at the last dash because a product identifier may hold dashes itself:
// "com.game-pack-1000000000000043" gives 1000000000000043. Text without a dash is taken whole, and
// a dash at the end leaves an empty id.
TEST_F(AppControllerScriptTest, TheAcknowledgementTakesTheTextAfterTheLastDash) {
  const std::pair<std::string, std::string> cases[] = {
      {"coins_100-1000000000000042", "1000000000000042"},
      {"com.game-pack-1000000000000043", "1000000000000043"},
      {"1000000000000044", "1000000000000044"},
      {"coins_100-", ""},
      {"", ""},
  };
  for (const auto& [order, id] : cases) {
    EXPECT_EQ(AppController::originalTransactionId(order), id) << order;
  }
  server.on("POST", OVInAppVerifyManager::kAckPath, orvane::test::Response::json({{"code", 200}}));
  call("acknowledgeInAppPurchase:", "'coins_100-1000000000000042'");
  // The request is answered later, so the loop has to run until the success line with this id is
  // logged.
  ASSERT_TRUE(env.runUntil([&] { return env.log().contains("核销成功=1000000000000042"); }))
      << "the acknowledgement's success is logged";
  const auto bodies = paymentBodies(OVInAppVerifyManager::kAckPath);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["original_transaction_id"], "1000000000000042");
  // Without an id nothing is asked of the server.
  call("acknowledgeInAppPurchase:", "null");
  EXPECT_TRUE(env.log().contains("核销失败="));
  // Still the one request from the first call: an empty id is logged as a failure before the
  // server is asked.
  EXPECT_EQ(server.requestsTo(OVInAppVerifyManager::kAckPath).size(), 1u);
}

// An order is passed on only when its id is non-empty text and it names a product. Of the six
// entries the first and the last qualify; the others are not an object, have a number as id, have
// an empty id or lack the product name. A bad entry is skipped without ending the run.
TEST_F(AppControllerScriptTest, UnacknowledgedOrdersAreSentAgainWithBadEntriesSkipped) {
  const Json orders = Json::array({
      {{"original_transaction_id", "1000000000000001"}, {"w_product_name", "coins_100"}},
      "not an order",
      {{"original_transaction_id", 1000000000000002}, {"w_product_name", "coins_100"}},
      {{"original_transaction_id", ""}, {"w_product_name", "coins_100"}},
      {{"original_transaction_id", "1000000000000003"}},
      {{"original_transaction_id", "1000000000000004"}, {"w_product_name", "remove_ads"}},
  });
  server.on("POST", OVInAppVerifyManager::kUnAckOrderPath,
            orvane::test::Response::json({{"code", 200}, {"data", orders}}));
  call("fetchUnacknowledgedOrders");
  ASSERT_TRUE(env.runUntil([&] { return messages().size() >= 2; }));
  // Runs whatever is left after the second message, so that a message sent for one of the bad
  // entries would still show up in the comparison.
  env.runUntilIdle();
  EXPECT_EQ(messages(), (Strings{"iOSBuySendMsg-coins_100-1000000000000001",
                                 "iOSBuySendMsg-remove_ads-1000000000000004"}));
}

// The store answers at once in these cases, yet the view keeps "Restoring..." for a full 3
// seconds. Then a success shows its text for another 800 ms, while a failure or an empty restore
// closes the view without a text and without a message.
TEST_F(AppControllerScriptTest, TheRestoreViewFollowsTheRestore) {
  struct Case {
    const char* name;
    const char* product;
    std::function<void()> arrange;
    // The view's text at 3 s (none: gone), after "Restoring..." until then; gone at 3.8 s.
    std::optional<std::string> atThree;
    Strings sent;
  };
  const Case cases[] = {
      {"nothing to restore", "vip_week", [] {}, std::nullopt, Strings{}},
      {"the store fails", "shared",
       [] { PaymentQueue::Sandbox::failRestores(Error("SKErrorDomain", 0, "offline")); },
       std::nullopt, Strings{}},
      // Last: the store's history answers every later restore too.
      {"restored", "remove_ads",
       [] { PaymentQueue::Sandbox::addPurchaseHistory("remove_ads", "1000000000000007"); },
       "restore successful", Strings{"iOSBuySendMsg-remove_ads-1000000000000007"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const size_t before = messages().size();
    call("restoreInAppPurchase:", std::string("'") + c.product + "'");
    // Checked before the clock moves: the message goes out as soon as the store has answered and
    // doesn't wait for the view.
    EXPECT_EQ(messagesSince(before), c.sent);
    // Stops 1 ms short of the 3 seconds, so this step and the next pin the change to the exact
    // moment.
    env.advance(2999ms);
    EXPECT_EQ(restoreViewText(), "Restoring...");
    env.advance(1ms);
    EXPECT_EQ(restoreViewText(), c.atThree);
    // 2999 + 1 + 800 ms makes 3.8 s, when the success text has to be gone as well.
    env.advance(800ms);
    EXPECT_EQ(restoreViewText(), std::nullopt);
    // Lifts the failure set by the second case; the restored case after it would otherwise fail
    // too.
    PaymentQueue::Sandbox::failRestores(std::nullopt);
  }
}

TEST_F(AppControllerScriptTest, ALateRestoreSuccessShowsAtOnceAndNoOutcomeTimesOut) {
  PaymentQueue::Sandbox::addPurchaseHistory("remove_ads", "1000000000000007");
  // Delays the store's answer to 10 s, well past the 3 seconds the view stays up at least. The
  // success text then shows the moment the answer comes, and its 800 ms count from there.
  PaymentQueue::Sandbox::setDelivery(platform::StoreDelivery::onMain(10s));
  call("restoreInAppPurchase:", "'remove_ads'");
  env.advance(9s);
  EXPECT_EQ(restoreViewText(), "Restoring...");
  env.advance(1s);
  EXPECT_EQ(restoreViewText(), "restore successful");
  env.advance(800ms);
  EXPECT_EQ(restoreViewText(), std::nullopt);

  // The view alone, with no restore behind it, goes at the purchase view's time-out.
  call("showRestoreLoadingHUD");
  // Goes to 1 ms before the limit, then over it. The limit is the constant shared with the
  // purchase view, 120 s according to the log line checked below.
  env.advance(ProgressViews::kPurchaseViewTimeout - 1ms);
  EXPECT_EQ(restoreViewText(), "Restoring...");
  env.advance(1ms);
  EXPECT_EQ(restoreViewText(), std::nullopt);
  EXPECT_TRUE(env.log().contains("restore progress view dismissed after 120 s without a result"));
}

// The search goes down through containers until it meets a controller that holds no other. An
// empty navigation stack or a tab bar without tabs is its own answer, and none gives none.
TEST_F(AppControllerScriptTest, TheTopViewControllerFollowsContainersAndPresentations) {
  using platform::ui::NavigationController;
  using platform::ui::TabBarController;
  using platform::ui::ViewController;
  auto plain = std::make_shared<ViewController>();
  auto first = std::make_shared<ViewController>();
  auto second = std::make_shared<ViewController>();
  auto navigation = NavigationController::withRootViewController(first);
  navigation->pushViewController(second, false);
  auto emptyNavigation = std::make_shared<NavigationController>();
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({plain, navigation});
  // Selects the navigation controller, so the search has to take two steps, from the tab bar to
  // the stack and from there to second. Stopping at the tab's own controller, or taking the
  // stack's root, would give a different result.
  tabs->setSelectedIndex(1);
  auto emptyTabs = std::make_shared<TabBarController>();
  struct Case {
    const char* name;
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> top;
  };
  const Case cases[] = {
      {"none", nullptr, nullptr},
      {"a plain controller", plain, plain},
      {"a navigation stack's top", navigation, second},
      {"an empty navigation stack", emptyNavigation, emptyNavigation},
      {"the selected tab, followed down", tabs, second},
      {"a tab bar without tabs", emptyTabs, emptyTabs},
  };
  for (const auto& c : cases) {
    // Compares the pointers, so the very same controller object must come back.
    EXPECT_EQ(AppController::topViewControllerFrom(c.from), c.top) << c.name;
  }

  auto root = controller()->window()->rootViewController();
  EXPECT_EQ(AppController::keyWindow(), controller()->window());
  EXPECT_EQ(AppController::topMostViewController(), root);
  auto presented = std::make_shared<ViewController>();
  root->presentViewController(presented, false);
  // Lets the presentation finish before the top controller is read; it is then the presented one
  // and no longer the root.
  env.runUntilIdle();
  EXPECT_EQ(AppController::topMostViewController(), presented);
  // Once the application is inactive there is no key window, and with no window to start from
  // there is no top controller either. Callers have to expect null from both.
  platform::ui::ApplicationSandbox::resignActive();
  EXPECT_EQ(AppController::keyWindow(), nullptr);
  EXPECT_EQ(AppController::topMostViewController(), nullptr);
}

}  // namespace
}  // namespace orvane::shell
