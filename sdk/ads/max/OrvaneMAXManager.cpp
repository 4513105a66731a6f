/*
 * Starts the MAX SDK in a fixed sequence: the configured unit ids go into the SDK's settings, the
 * SDK is initialized, and its answer wakes the format managers before the caller's completion
 * runs. The key and the ids are read from OVConfigReader at each start, so the config must be
 * loaded by then. Named events take a separate path, straight to the SDK's event service, and do
 * not check whether a start has taken place.
 */
#include "sdk/ads/max/OrvaneMAXManager.h"

#include <exception>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/vendors/max/ALSdk.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::max::ALSdk;
using platform::vendors::max::ALSdkConfiguration;
using platform::vendors::max::ALSdkInitializationConfiguration;

constexpr KVLogTag kTag = KVLogTagSDKInit;

// Gives "A,I" for A and I. The comma depends on the text so far being non-empty, which holds
// because maxAdUnitIds leaves out empty ids.
std::string joined(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) {
    if (!text.empty()) text += ",";
    text += id;
  }
  return text;
}

}  // namespace

void OrvaneMAXManager::initMAX() { initMAXWithCompletion(nullptr); }

void OrvaneMAXManager::initMAXWithCompletion(Completion completion) {
  KVLogUtils::info(kTag, "🚀 [MAX Manager] 开始初始化 MAX SDK");
  // Catches its own exceptions, so a failure here cannot keep the SDK from starting.
  setDisabledB2BAdUnits();
  const auto configuration = ALSdkInitializationConfiguration::configurationWithSdkKey(
      OVConfigReader::sharedInstance().maxAppKey().value_or(""), [](auto& builder) {
        builder.setMediationProvider(platform::vendors::max::ALMediationProviderMAX);
      });
  // The completion moves into the callback because this method returns before the SDK has
  // answered.
  ALSdk::shared().initializeWithConfiguration(
      configuration, [completion = std::move(completion)](const ALSdkConfiguration& answer) {
        KVLogUtils::info(kTag, "🚀 [MAX Manager] MAX SDK 初始化完成");
        // Comes before the completion, so the caller can count on the managers having had their
        // signal.
        wakeFormatManagers();
        if (completion) completion(answer);
      });
}

std::vector<std::string> OrvaneMAXManager::maxAdUnitIds() {
  const OVConfigReader& reader = OVConfigReader::sharedInstance();
  std::vector<std::string> ids;
  for (const auto& list :
       {reader.bannerAdConfigs(), reader.interstitialAdConfigs(), reader.splashAdConfigs(),
        reader.rewardedAdConfigs(), reader.nativeAdConfigs()}) {
    for (const OVAdUnitConfig& unit : list) {
      // The type must match exactly; "max" or "MAX " does not count.
      if (unit.ad_type == "MAX" && !unit.ad_unitID.empty()) ids.push_back(unit.ad_unitID);
    }
  }
  return ids;
}

void OrvaneMAXManager::setDisabledB2BAdUnits() {
  // The SDK's settings may raise; the start goes on without the parameter.
  try {
    const std::vector<std::string> ids = maxAdUnitIds();
    // Leaves the parameter unset rather than setting it to an empty text.
    if (ids.empty()) return;
    const std::string text = joined(ids);
    ALSdk::shared().settings().setExtraParameterForKey("disable_b2b_ad_unit_ids", text);
    KVLogUtils::info(kTag, "🚀 [MAX Manager] 已设置 disable_b2b_ad_unit_ids: %@", text);
  } catch (const std::exception& exception) {
    KVLogUtils::error(kTag, "🚀 [MAX Manager] 设置 disable_b2b_ad_unit_ids 异常: %@",
                      std::string(exception.what()));
  } catch (...) {
    KVLogUtils::error(kTag, "🚀 [MAX Manager] 设置 disable_b2b_ad_unit_ids 异常: %@",
                      std::string("unknown"));
  }
}

void OrvaneMAXManager::wakeFormatManagers() {
  platform::ClassRegistry& registry = platform::ClassRegistry::shared();
  for (const StartSignal& signal : kStartSignals) {
    // Asks for the class and the method together, so a class that lacks the method is skipped too
    // and the loop goes on.
    if (registry.responds(signal.className, signal.selector)) {
      registry.call(signal.className, signal.selector);
    } else {
      KVLogUtils::warning(kTag, "🚀 [MAX Manager] 未找到 %@ %@，跳过", std::string(signal.className),
                          std::string(signal.selector));
    }
  }
}

void OrvaneMAXManager::trackAppLovinEvent(const Json& eventName, const Json& parameters) {
  // The type check must come first, since get_ref throws on a value that is not a string.
  if (!eventName.is_string() || eventName.get_ref<const std::string&>().empty()) {
    KVLogUtils::warning(kTag, "📊 [MAX Event] 跳过上报，eventName无效: %@",
                        eventName.is_null() ? Json("<nil>") : eventName);
    return;
  }
  const std::string& name = eventName.get_ref<const std::string&>();
  // Dropped parameters travel as null, while the log line shows them as {}.
  const Json kept = parameters.is_object() ? parameters : Json(nullptr);
  KVLogUtils::info(kTag, "📊 [MAX Event] 准备上报 AppLovin 事件: %@, params=%@", name,
                   kept.is_object() ? kept : Json::object());
  ALSdk::shared().eventService().trackEvent(name, kept);
  KVLogUtils::info(kTag, "✅ [MAX Event] AppLovin 事件上报已调用: %@", name);
}

}  // namespace orvane
