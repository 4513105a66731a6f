// AppController's class methods for the game script, and the table that opens them to it.
#include "shell/AppControllerScript.h"

#include "platform/base/AsciiText.h"
#include "platform/base/Description.h"
#include "platform/base/JsonMember.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Bundle.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "sdk/facade/OVLoginStateCode.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"
#include "shell/AppController.h"
#include "shell/ProgressViews.h"

namespace orvane::shell {

namespace {

// The one key that saveUserDataWithString and getUserData share. Data already stored on a device
// is found by this exact spelling, so changing it would make earlier saves unreachable.
constexpr const char* kUserDataKey = "ccosUseData";

OrvaneSDKPublic& sdk() { return OrvaneSDKPublic::sharedInstance(); }

template <class... Args>
void logScript(const char* format, const Args&... args) {
  KVLogUtils::info(KVLogTagGeneral, format, args...);
}

// Tells an absent argument from a given one: absence becomes JSON null, and a text becomes a JSON
// string holding it. The text is not parsed, so "{}" stays a two-character string and not an empty
// object.
Json jsonTextArgument(const std::optional<std::string>& json) {
  return json ? Json(*json) : Json(nullptr);
}

// A text member that is a non-empty string.
std::optional<std::string> nonEmptyString(const Json& object, std::string_view key) {
  const std::string* value = jsonStringMember(object, key);
  // A missing member, one of another kind and an empty text all end up as no value, which leaves
  // callers a single test to make.
  if (!value || value->empty()) return std::nullopt;
  return *value;
}

}  // namespace

// Information and user data.

std::optional<Json> AppController::gainIOSKRTVersion() {
  auto bundle = platform::Bundle::mainBundle();
  // No bundle and no such key both give an empty result, which the table passes to the script as
  // null.
  return bundle ? bundle->objectForInfoDictionaryKey("KRTVersion") : std::nullopt;
}

void AppController::customTrackerWithName(const std::string& name, const std::string& dictString) {
  // The event goes no further than the log; no tracker is called from here.
  logScript("[AppController] customTrackerWithName %@ andDictString %@", name, dictString);
}

void AppController::saveUserDataWithString(const std::string& text) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setString(text, kUserDataKey);
  // Asks for the value to be written out now, so a save does not depend on a later write.
  defaults.synchronize();
}

// The answer comes back as a user message and not as a return value. With nothing stored the
// script gets "0", while a stored empty text is sent as it is, since the test is for presence and
// not for length.
void AppController::getUserData() {
  auto stored = platform::UserDefaults::standardUserDefaults().stringForKey(kUserDataKey);
  sendUserMsg(stored ? *stored : "0");
}

// Wraps a command and its data into one JSON text for the script. Null data is replaced by an
// empty object, so a command such as "save" without data arrives with "data" as {} and the script
// can read members from it without a null test.
void AppController::sendJSONCommand(const std::string& command, const Json& data) {
  const Json body = {{"cmd", command}, {"data", data.is_null() ? Json::object() : data}};
  auto text = KVJSONUtils::jsonStringFromObject(body);
  // Serializing can fail, for instance on text that is not valid UTF-8. Then nothing is sent, and
  // the script gets no sign of it beyond the missing message.
  if (!text) {
    KVLogUtils::error(KVLogTagGeneral, "sendJSONCommand serialize failed: %@",
                      "the command's data cannot be written as JSON");
    return;
  }
  sendUserMsg(*text);
}

// Account and login.

std::string AppController::loginStateCodeDescription(int64_t code) {
  switch (code) {
    case OVLoginStateCodeLoggedOut:
      return "已登出";
    case OVLoginStateCodeLoginSuccess:
      return "登录成功";
    case OVLoginStateCodeLoginFailed:
      return "登录失败";
    case OVLoginStateCodeLoggedInElsewhere:
      return "异地登录";
    case OVLoginStateCodeDeviceConflict:
      return "设备冲突";
    case OVLoginStateCodeAccountConflict:
      return "账号冲突";
    // Codes outside the named states share one text for "unknown or not logged in yet", so any
    // integer from the script has an answer.
    default:
      return "未知/尚未登录";
  }
}

// Starts the sign-in and returns; the result reaches the script later as one of three messages.
// Failure gives "onLogin|2|login_fail", a plain success "onLogin|1|login_success", and a success
// that brings two device ids "onDataTransfer" with both.
void AppController::accountBind() {
  logScript("[AppController] accountBind");
  sdk().startAppleSignInWithCompletion([](bool success, const Json& userInfo) {
    if (!success) {
      senDcosJsString2("onLogin|2|login_fail");
      return;
    }
    auto oldUuid = nonEmptyString(userInfo, "old_device_uuid");
    auto newUuid = nonEmptyString(userInfo, "new_device_uuid");
    // Both ids are needed to name a transfer. If either is missing or empty the sign-in counts as
    // an ordinary one. With "a" and "b" the script gets "onDataTransfer|a|b" in place of the login
    // message, not in addition to it.
    if (oldUuid && newUuid) {
      senDcosJsString2("onDataTransfer|" + *oldUuid + "|" + *newUuid);
    } else {
      senDcosJsString2("onLogin|1|login_success");
    }
  });
}

void AppController::accountUnbind() {
  logScript("[AppController] accountUnbind");
  sdk().logout();
  // Sent without looking at any result of the logout.
  senDcosJsString2("onLogout");
}

int32_t AppController::getAccountBindState() {
  const int64_t code = sdk().getLoginStateCode();
  // The range test treats the codes from logged out to account conflict as one unbroken run, so a
  // new state has to lie between these two or the bounds must move. Testing before the cast
  // matters as well: a large 64-bit code could otherwise be cut down to a number that looks valid.
  if (code < OVLoginStateCodeLoggedOut || code > OVLoginStateCodeAccountConflict) return -1;
  return static_cast<int32_t>(code);
}

// Turns a language tag into the number the login dialog takes. Only whole tags listed in the table
// match: "zh_CN" is lowered to "zh_cn" and gives 1, while "en-US" becomes "en-us", is not listed
// and gives 0.
int64_t AppController::loginDialogLanguageType(const std::optional<std::string>& language) {
  struct Mapping {
    const char* text;
    int64_t type;
  };
  static constexpr Mapping kMappings[] = {
      {"zh-hans", 1}, {"zh_cn", 1}, {"zh-cn", 1}, {"zh-hant", 2}, {"zh_tw", 2}, {"zh-tw", 2},
      {"en", 3},      {"ja", 4},    {"jp", 4},    {"ko", 5},      {"pt", 6},
  };
  // No language is treated as the word "system", which the table does not hold, so it falls
  // through to 0 like any unknown tag. Lowering the input works only as long as the table's own
  // entries stay in lower case.
  const std::string lowered = asciiLowercased(language.value_or("system"));
  for (const auto& mapping : kMappings) {
    if (lowered == mapping.text) return mapping.type;
  }
  return 0;
}

void AppController::setLanguage(const std::optional<std::string>& language) {
  const int64_t type = loginDialogLanguageType(language);
  logScript("[AppController] setLanguage %@ -> %ld", language, static_cast<long>(type));
  sdk().setLoginDialogLanguageType(type);
}

std::optional<std::string> AppController::getOrCreateLoginUUIDStatic() {
  logScript("[AppController] getOrCreateLoginUUID");
  // May be empty; the script method then returns null instead of an empty text.
  return sdk().getOrCreateLoginUUID();
}

// Device and store.

void AppController::requestReview() { sdk().requestAppStoreReview(); }

void AppController::openAppStoreAction() { sdk().openGameAppStore(); }

bool AppController::copyTextToClipboard(const std::string& text) {
  return OrvaneSDKPublic::copyTextToClipboardWithText(text);
}

std::string AppController::fetchIPGeo() {
  logScript("[AppController] fetchIPGeo");
  return sdk().fetchIPGeo();
}

void AppController::vibrateWithType(int32_t type) { sdk().vibrateWithType(type); }

// Analytics.

void AppController::thinkingSetSuperPropertiesJsonStr(const std::optional<std::string>& json) {
  logScript("[AppController] thinkingSetSuperPropertiesJsonStr %@", json);
  // An absent text is passed on as JSON null, and a given one unparsed, so a malformed text is not
  // noticed here.
  sdk().thinkingSetSuperPropertiesJsonStr(jsonTextArgument(json));
}

void AppController::thinkingTrackEventWithKey(const std::string& key,
                                              const std::optional<std::string>& json) {
  logScript("[AppController] thinkingTrackEventWithKey %@ jsonStr %@", key, json);
  sdk().thinkingTrackEventWithKey(key, jsonTextArgument(json));
}

void AppController::thinkingTrackUserProperty(const std::optional<std::string>& json) {
  logScript("[AppController] thinkingTrackUserProperty %@", json);
  sdk().thinkingTrackUserPropertiesJsonStr(jsonTextArgument(json));
}

// Despite its name, the method takes one JSON text that holds both the key and the value, such as
// {"key":"channel","value":"a"}. Input that does not fit is dropped without a further message, but
// the line above the checks has already logged it in full.
void AppController::thinkingUser_setOnceWithKey(const std::string& json) {
  logScript("[AppController] thinkingUser_setOnceWithKey %@", json);
  if (json.empty()) return;
  auto parsed = KVJSONUtils::objectFromJSONString(json);
  // Text that parses but is a list or a bare value has no members to read, so it is dropped along
  // with text that does not parse.
  if (!parsed || !parsed->is_object()) return;
  auto key = nonEmptyString(*parsed, "key");
  // A null value is no value (its description, "<null>", would be stored as the property).
  const Json* member = jsonMember(*parsed, "value");
  std::optional<std::string> value;
  // The key must be a text, but the value may be of another kind: it is stored as its description,
  // so a number is passed on in text form.
  if (member && !member->is_null()) value = description(*member);
  // An empty value is refused like a missing one. A set-once property keeps its first value, so a
  // blank stored here could not be replaced by a later call of the same kind.
  if (!key || !value || value->empty()) return;
  sdk().thinkingUser_setOnceWithKey(*key, *value);
}

void AppController::setUserScene(const std::string& scene, int64_t level,
                                 const std::optional<std::string>& json) {
  logScript("[AppController] setUserScene %@ level %ld jsonStr %@", scene, static_cast<long>(level),
            json);
  OrvaneSDKPublic::SetUserScene(scene, level, jsonTextArgument(json));
}

// Purchases.

void AppController::requestProductsWithIdentifiers(const Json& identifiers) {
  logScript("[AppController] requestProductsWithIdentifiers %@ (the configured list is asked for)",
            description(identifiers));
  // The identifiers are logged but do not narrow the request. The outcome arrives in the
  // delegate's product list callbacks, not here.
  sdk().requestProductsList();
}

void AppController::launchInAppPurchase(const std::string& productId) {
  logScript("[AppController] launchInAppPurchase %@", productId);
  // Posted before the purchase is launched. The purchase callbacks post their dismissal to the
  // same queue, so the view is shown first and dismissed second even if the outcome comes at once.
  // Launching first could leave a view up with nothing to take it down.
  platform::dispatch::mainQueue().async([] {
    if (auto views = ProgressViews::sharedUnlessTearingDown()) views->showPurchaseProgressView();
  });
  sdk().launchInAppPurchase(productId);
}

// Unlike launchInAppPurchase, this shows its view directly and not through the queue, so it has to
// be called on the main thread.
void AppController::restoreInAppPurchase(const std::string& productId) {
  logScript("[AppController] restoreInAppPurchase %@", productId);
  // The view must be up before the restore starts, since the restore callbacks report their
  // outcome to it.
  showRestoreLoadingHUD();
  sdk().restoreInAppPurchase(productId);
}

void AppController::showRestoreLoadingHUD() {
  // A view is created or shown by the next line, and views belong to the main thread; a call from
  // elsewhere is caught here.
  ORVANE_ASSERT_MAIN_THREAD();
  ProgressViews::sharedInstance().showRestoreProgressView();
}

// Sends the script again each purchase that has not been acknowledged. Each usable order becomes
// one message of the form that a fresh purchase has, and the script ends the cycle by passing the
// order to acknowledgeInAppPurchase.
void AppController::fetchUnacknowledgedOrders() {
  logScript("[AppController] fetchUnacknowledgedOrders");
  sdk().fetchUnacknowledgedOrdersWithSuccessCallback(
      [](const Json& orders) {
        logScript("[AppController] unacknowledged orders: %@", description(orders));
        // The kind is tested before emptiness because a JSON null also counts as empty and would
        // be logged as having no orders.
        if (!orders.is_array()) {
          logScript("[AppController] unacknowledged orders: not a list");
          return;
        }
        if (orders.empty()) {
          logScript("[AppController] unacknowledged orders: none");
          return;
        }
        for (const Json& order : orders) {
          // An entry that is not an object is not searched for members; it counts as having no
          // transaction and is skipped below.
          auto transaction =
              order.is_object() ? nonEmptyString(order, "original_transaction_id") : std::nullopt;
          auto product = order.is_object() ? nonEmptyString(order, "w_product_name") : std::nullopt;
          // One incomplete order is logged and passed over, so it does not keep the ones after it
          // from being delivered.
          if (!transaction || !product) {
            logScript("[AppController] unacknowledged order skipped: %@", description(order));
            continue;
          }
          // Product "gem.pack" and transaction "1000001" give "iOSBuySendMsg-gem.pack-1000001",
          // the text didSuccessInAppPurchase would send, so the script needs no separate handling.
          // It may have seen the same order before, and has to allow for the repeat.
          senDcosJsString2("iOSBuySendMsg-" + *product + "-" + *transaction);
          logScript("[AppController] unacknowledged order delivered again: %@ %@", *product,
                    *transaction);
        }
      },
      [](const Error& error) {
        // A failure stays in the log; the script gets no message for it.
        logScript("[AppController] unacknowledged orders failed: %@", error.description());
      });
}

// Takes back the transaction id from an order text. The last dash is the one that counts, because
// product ids may have dashes of their own: "gem-pack-1000001" gives "1000001". A text without a
// dash is taken to be the id already, and one that ends in a dash gives an empty id.
std::string AppController::originalTransactionId(const std::string& order) {
  const size_t dash = order.rfind('-');
  return dash == std::string::npos ? order : order.substr(dash + 1);
}

// Accepts either the full product-and-transaction text or the bare transaction id. Both outcomes
// are only logged, so the script does not learn whether the acknowledgement went through.
void AppController::acknowledgeInAppPurchase(const std::string& order) {
  logScript("[AppController] acknowledgeInAppPurchase %@", order);
  sdk().acknowledgeInAppPurchaseWithOriginalTransactionId(
      originalTransactionId(order),
      [](const std::string& result) { logScript("核销成功=%@", result); },
      [](const Error& error) { logScript("核销失败=%@", error.description()); });
}

// Ads.

void AppController::showRewardedVideo(const std::string& scene) {
  logScript("[AppController] showRewardedVideo %@", scene);
  // The ad type is fixed and the scene comes from the caller. The controller to present from is
  // looked up at the moment of the call and is null when there is no key window.
  sdk().showRewardedVideo("rewarded_video", topMostViewController(), scene);
}

void AppController::showInterstitialForScene(const std::string& scene) {
  logScript("[AppController] showInterstitialForScene %@", scene);
  sdk().showInterstitialForScene(scene);
}

// Hides the banner of this one scene; the name must match the scene the banner is shown under.
void AppController::hiddenBanner() { sdk().hideBannerForScene("SCENE_BANNER_LEVEL_ENTER"); }

void AppController::setRemoveAd(int32_t type, bool isRemove) { sdk().setRemoveAd(type, isRemove); }

// Views.

std::shared_ptr<platform::ui::Window> AppController::keyWindow() {
  return ProgressViews::keyWindow();
}

std::shared_ptr<platform::ui::ViewController> AppController::topMostViewController() {
  auto window = keyWindow();
  // Null when there is no window, and also when the window has no root controller, since the walk
  // then starts from nothing.
  return window ? topViewControllerFrom(window->rootViewController()) : nullptr;
}

// Follows the visible chain downwards, one step per pass. A tab bar leads to its selected tab, a
// navigation controller to its top controller, and an ordinary controller to the one it presents.
// A tab bar holding a navigation stack whose top presents a dialog therefore ends at the dialog.
std::shared_ptr<platform::ui::ViewController> AppController::topViewControllerFrom(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  // An empty navigation stack or tab bar stops at the container rather than giving none.
  auto current = viewController;
  while (current) {
    std::shared_ptr<platform::ui::ViewController> next;
    if (auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(current)) {
      next = navigation->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<platform::ui::TabBarController>(current)) {
      next = tabs->selectedViewController();
    } else {
      next = current->presentedViewController();
    }
    // Leaves current at the last controller found, so the result is null only if the walk was
    // started with null.
    if (!next) break;
    current = std::move(next);
  }
  return current;
}

// The table.

namespace {

using T = ScriptType;
using A = const ScriptArguments&;

// The result of the methods declared T::None. Their bodies still have to return a Json, and this
// gives them a common one.
Json none() { return Json(nullptr); }

// Keeps a row of the table to one expression: the body is taken as any callable, then moved into
// the entry together with its argument types.
template <class F>
ScriptMethod method(const char* selector, std::vector<ScriptType> arguments, ScriptType result,
                    F body) {
  return ScriptMethod{selector, std::move(arguments), result, std::move(body)};
}

// Each row binds a selector to argument types, a result type and a body. A selector has one colon
// per argument, so "setUserScene:level:jsonStr:" lists three types, and the indexes used in the
// body follow that list. Names that differ by a colon are separate rows. Bodies use textOrEmpty
// where a missing text may count as empty, and text where the method has to see that it is
// missing.
std::vector<ScriptMethod> makeTable() {
  using C = AppController;
  return {
      // Information and user data.
      method("gainIOSKRTVersion", {}, T::Value,
             [](A) { return C::gainIOSKRTVersion().value_or(Json(nullptr)); }),
      method("customTrackerWithName:andDictString:", {T::Text, T::Text}, T::None,
             [](A a) {
               C::customTrackerWithName(a.textOrEmpty(0), a.textOrEmpty(1));
               return none();
             }),
      method("saveUserDataWithString:", {T::Text}, T::None,
             [](A a) {
               C::saveUserDataWithString(a.textOrEmpty(0));
               return none();
             }),
      method("getUserData", {}, T::None,
             [](A) {
               C::getUserData();
               return none();
             }),
      method("sendJSONCommand:data:", {T::Text, T::Value}, T::None,
             [](A a) {
               C::sendJSONCommand(a.textOrEmpty(0), a.value(1));
               return none();
             }),
      method("sendUserMsg:", {T::Text}, T::None,
             [](A a) {
               C::sendUserMsg(a.textOrEmpty(0));
               return none();
             }),
      method("senDcosJsString2:", {T::Text}, T::None,
             [](A a) {
               C::senDcosJsString2(a.textOrEmpty(0));
               return none();
             }),
      // Account and login.
      method("loginStateCodeDescription:", {T::Int64}, T::Text,
             [](A a) { return Json(C::loginStateCodeDescription(a.integer(0))); }),
      method("accountBind", {}, T::None,
             [](A) {
               C::accountBind();
               return none();
             }),
      method("accountUnbind", {}, T::None,
             [](A) {
               C::accountUnbind();
               return none();
             }),
      method("getAccountBindState", {}, T::Int32, [](A) { return Json(C::getAccountBindState()); }),
      method("setLanguage:", {T::Text}, T::None,
             [](A a) {
               // Absence is kept here, because setLanguage maps a missing language to the system
               // choice.
               C::setLanguage(a.text(0));
               return none();
             }),
      method("getOrCreateLoginUUID", {}, T::Text,
             [](A) {
               auto uuid = C::getOrCreateLoginUUIDStatic();
               return uuid ? Json(*uuid) : none();
             }),
      // Device and store.
      method("requestReview", {}, T::None,
             [](A) {
               C::requestReview();
               return none();
             }),
      method("openAppStoreAction", {}, T::None,
             [](A) {
               C::openAppStoreAction();
               return none();
             }),
      method("copyTextToClipboard:", {T::Text}, T::Boolean,
             [](A a) { return Json(C::copyTextToClipboard(a.textOrEmpty(0))); }),
      method("fetchIPGeo", {}, T::Text, [](A) { return Json(C::fetchIPGeo()); }),
      method("vibrateWithType:", {T::Int32}, T::None,
             [](A a) {
               // Integers are read from the arguments at 64 bits whatever the declared type, so a
               // method taking 32 bits needs the cast.
               C::vibrateWithType(static_cast<int32_t>(a.integer(0)));
               return none();
             }),
      // Analytics.
      method("thinkingSetSuperPropertiesJsonStr:", {T::Text}, T::None,
             [](A a) {
               C::thinkingSetSuperPropertiesJsonStr(a.text(0));
               return none();
             }),
      method("thinkingSetSuperPropertiesJsonStr", {}, T::None,
             [](A) {
               // The form without an argument is accepted and logged, but no properties are set.
               logScript("[AppController] thinkingSetSuperPropertiesJsonStr without properties");
               return none();
             }),
      method("thinkingTrackEventWithKey:jsonStr:", {T::Text, T::Text}, T::None,
             [](A a) {
               C::thinkingTrackEventWithKey(a.textOrEmpty(0), a.text(1));
               return none();
             }),
      method("thinkingTrackEventWithKey:", {T::Text}, T::None,
             [](A a) {
               // The short form passes the text of an empty object, not an absent argument, so the
               // SDK gets a JSON string and not null.
               C::thinkingTrackEventWithKey(a.textOrEmpty(0), std::string("{}"));
               return none();
             }),
      method("thinkingTrackEventWithKey", {}, T::None,
             [](A) {
               // Without a key there is no event to track, so the call ends at the log.
               logScript("[AppController] thinkingTrackEventWithKey without an event");
               return none();
             }),
      method("thinkingTrackUserProperty:", {T::Text}, T::None,
             [](A a) {
               C::thinkingTrackUserProperty(a.text(0));
               return none();
             }),
      method("thinkingUser_setOnceWithKey:", {T::Text}, T::None,
             [](A a) {
               C::thinkingUser_setOnceWithKey(a.textOrEmpty(0));
               return none();
             }),
      method("setUserScene:level:jsonStr:", {T::Text, T::Int64, T::Text}, T::None,
             [](A a) {
               C::setUserScene(a.textOrEmpty(0), a.integer(1), a.text(2));
               return none();
             }),
      // Purchases.
      method("requestProductsWithIdentifiers:", {T::Value}, T::None,
             [](A a) {
               C::requestProductsWithIdentifiers(a.value(0));
               return none();
             }),
      method("requestProductsWithIdentifiers", {}, T::None,
             [](A) {
               // Null stands in for the missing list. It changes nothing but the log line, as the
               // identifiers are not used for the request.
               C::requestProductsWithIdentifiers(Json(nullptr));
               return none();
             }),
      method("launchInAppPurchase:", {T::Text}, T::None,
             [](A a) {
               C::launchInAppPurchase(a.textOrEmpty(0));
               return none();
             }),
      method("restoreInAppPurchase", {}, T::None,
             [](A) {
               // No restore view is put up here: no restore is started, so no callback would come
               // to end it.
               logScript("[AppController] restoreInAppPurchase without a product: nothing to do");
               return none();
             }),
      method("restoreInAppPurchase:", {T::Text}, T::None,
             [](A a) {
               C::restoreInAppPurchase(a.textOrEmpty(0));
               return none();
             }),
      method("showRestoreLoadingHUD", {}, T::None,
             [](A) {
               C::showRestoreLoadingHUD();
               return none();
             }),
      method("fetchUnacknowledgedOrders", {}, T::None,
             [](A) {
               C::fetchUnacknowledgedOrders();
               return none();
             }),
      method("acknowledgeInAppPurchase:", {T::Text}, T::None,
             [](A a) {
               C::acknowledgeInAppPurchase(a.textOrEmpty(0));
               return none();
             }),
      // Ads.
      method("showRewardedVideo", {}, T::None,
             [](A) {
               // A call without a scene uses the scene named "default"; an explicit but missing
               // text in the next row becomes an empty scene name instead.
               C::showRewardedVideo("default");
               return none();
             }),
      method("showRewardedVideo:", {T::Text}, T::None,
             [](A a) {
               C::showRewardedVideo(a.textOrEmpty(0));
               return none();
             }),
      method("showInterstitialForScene:", {T::Text}, T::None,
             [](A a) {
               C::showInterstitialForScene(a.textOrEmpty(0));
               return none();
             }),
      method("hiddenBanner", {}, T::None,
             [](A) {
               C::hiddenBanner();
               return none();
             }),
      method("showBannerAd:position:isRemove:", {T::Text, T::Int32, T::Boolean}, T::None,
             [](A) { return none(); }),
      method("showTestAD", {}, T::None, [](A) { return none(); }),
      method("setRemoveAd:isRemove:", {T::Int32, T::Boolean}, T::None,
             [](A a) {
               C::setRemoveAd(static_cast<int32_t>(a.integer(0)), a.boolean(1));
               return none();
             }),
  };
}

}  // namespace

// The table is built on the first call, and the language guarantees that this happens once even if
// several threads arrive together. The reference stays valid afterwards, so callers may keep it
// without copying the rows.
const std::vector<ScriptMethod>& appControllerScriptMethods() {
  // Immutable once made.
  static const std::vector<ScriptMethod> table = makeTable();
  return table;
}

// Opens the rows to the script under the controller's class name. Until this has run for a
// registry, the methods cannot be found through it.
void registerAppControllerScript(platform::ClassRegistry& registry) {
  registerScriptMethods(registry, AppController::kClassName, appControllerScriptMethods());
}

}  // namespace orvane::shell
