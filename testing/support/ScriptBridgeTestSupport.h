#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessInfo.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/system/PaymentQueue.h"
#include "platform/system/ProductsRequest.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVAPIConfig.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "shell/ProgressViews.h"
#include "shell/ShellClasses.h"
#include "testing/HttpTestServer.h"
#include "testing/support/PurchasesTestSupport.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell::test {

// The game script calling AppController's class methods through the engine's reflection bridge:
// the shell launched (with the recording facade for the application's own calls), every area's
// classes registered, the SDK's own facade with the purchase configuration, the store's
// catalogue, ThinkingData and the payment API on a local server.
class ScriptBridgeTest : public ShellTest {
 protected:
  using Strings = std::vector<std::string>;

  void SetUp() override {
    ShellTest::SetUp();
    // Every area's but the shell's own, which keep the recording facade.
    registerAreaClasses(platform::ClassRegistry::shared());
    writeBundleFile("sdk_config_mediation.json", orvane::test::purchaseDocument().dump());
    platform::ProductsRequest::Sandbox::setProducts(orvane::test::purchaseCatalogue());
    platform::PaymentQueue::Sandbox::setConsumable("coins_100");
    ASSERT_TRUE(server.start());
    // The country lookup the facade starts when it is made asks this server.
    auto environment = platform::ProcessInfo::environment();
    environment["ORVANE_IP_GEO_URL"] = server.baseURL();
    platform::ProcessInfo::setEnvironment(environment);
    launch();
    ASSERT_TRUE(OVConfigReader::sharedInstance().loadConfig());
    KVAPIConfig::sharedConfig().setBaseURL(server.baseURL());
    OrvaneSDKPublic::sharedInstance().setAdDelegate(controller());
    // As the launch's setLogEnabled: does with the SDK's own facade.
    KVLogUtils::enableLog(true);
    env.runUntilIdle();
    platform::engine::EngineSandbox::reset();
  }

  // jsb.reflection.callStaticMethod(<arguments>) in the game script, once queued work has run:
  // its result ("<undefined>" for none), or "threw <message>".
  Json script(const std::string& arguments) {
    auto result = platform::engine::ScriptEngine::getInstance().evaluate(
        "(function () { try { var r = jsb.reflection.callStaticMethod(" + arguments +
        "); return r === undefined ? '<undefined>' : r; }"
        " catch (e) { return 'threw ' + e.message; } })()");
    EXPECT_TRUE(result.ok) << arguments;
    env.runUntilIdle();
    return result.value;
  }
  // A class method of AppController with the arguments in script.
  Json call(const std::string& selector, const std::string& arguments = "") {
    return script("'AppController', '" + selector + "'" +
                  (arguments.empty() ? "" : ", " + arguments));
  }

  // The payloads of the user channel.
  Strings userMessages() {
    Strings payloads;
    const Json all = received();
    if (!all.is_array()) return payloads;
    for (const auto& pair : all) {
      if (pair.at(0) == "iOSSendUserMsg") payloads.push_back(pair.at(1).get<std::string>());
    }
    return payloads;
  }
  // The messages since `before` of them.
  Strings messagesSince(size_t before) {
    auto all = messages();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
  }

  std::vector<Json> paymentBodies(std::string_view path) const {
    std::vector<Json> bodies;
    for (const auto& request : server.requestsTo(path)) {
      bodies.push_back(
          orvane::test::decipherPaymentBody(request.body).value_or(Json("<undecipherable>")));
    }
    return bodies;
  }

  static bool isPurchaseViewUp() {
    auto& views = ProgressViews::sharedInstance();
    return views.purchaseProgressView() != nullptr || views.purchaseMask() != nullptr;
  }
  // The restore view's text while it is up.
  static std::optional<std::string> restoreViewText() {
    auto hud = ProgressViews::sharedInstance().restoreProgressView();
    if (!hud || !hud->isVisible()) return std::nullopt;
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(hud->textLabel());
    return label ? label->text() : std::nullopt;
  }

  orvane::test::HttpTestServer server;
};

}  // namespace orvane::shell::test
