// The mediation start-up: the road of each type, the consent sequence, the manual consent form
// for existing players and the interstitial scene manager's wiring.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Description.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Application.h"
#include "platform/system/Bundle.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/vendors/ump/UMPConsentForm.h"
#include "platform/vendors/ump/UMPConsentInformation.h"
#include "sdk/account/consent/OVATTManager.h"
#include "sdk/account/consent/OVComplianceManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/byname/OVInterstitialSceneManagerByName.h"
#include "sdk/facade/byname/OVIronsourceManagerByName.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

namespace ump = platform::vendors::ump;

constexpr KVLogTag kTag = KVLogTagSDKInit;
// The mixed type doubles as the fallback in normalizedSDKType, so a run with neither a passed type
// nor a cached one goes down the attribution road. It must stay in upper case, because it is
// compared with text that normalized() has already uppercased.
constexpr const char* kMixedType = "IS&MAX";

// Makes later comparisons independent of letter case, so "is&max" matches kMixedType and "max"
// matches "MAX".
std::string normalized(std::string_view text) {
  return asciiUppercased(KVSDKStartupConfig::trimmed(text));
}

const char* umpStatusName(ump::UMPConsentStatus status) {
  switch (status) {
    case ump::UMPConsentStatus::Required:
      return "Required";
    case ump::UMPConsentStatus::NotRequired:
      return "NotRequired";
    case ump::UMPConsentStatus::Obtained:
      return "Obtained";
    // Also catches any status the library may report beyond the three named ones, so the logs get
    // a word for every value.
    default:
      return "Unknown";
  }
}

const char* geographyName(OVMAXConsentFlowUserGeography geography) {
  if (geography == OVMAXConsentFlowUserGeographyGDPR) return "GDPR";
  if (geography == OVMAXConsentFlowUserGeographyOther) return "Other";
  return "Unknown";
}

// A missing key, a value that is not a string and an empty string all come back as nullopt, so
// callers have a single "not configured" case. The is_string test must come before get_ref, which
// needs the value to be a string.
std::optional<std::string> nonEmptyString(const Json& dictionary, const char* key) {
  auto found = dictionary.find(key);
  if (found == dictionary.end() || !found->is_string() ||
      found->get_ref<const std::string&>().empty())
    return std::nullopt;
  return found->get<std::string>();
}

// Reads a flag that may be stored as a boolean, a number or text. For example true, 1, "YES" and
// "True" give true, while 0, "no", "on", a list or a missing key give false.
bool truthOf(const Json& dictionary, const char* key) {
  auto found = dictionary.find(key);
  if (found == dictionary.end()) return false;
  if (found->is_boolean()) return found->get<bool>();
  if (found->is_number()) return found->get<double>() != 0;
  if (found->is_string()) {
    const std::string text = asciiLowercased(found->get<std::string>());
    return text == "yes" || text == "true" || text == "1";
  }
  return false;
}

// The manager is looked up by its registered name and may be null when that class is not present,
// so each caller tests the result before use.
std::shared_ptr<OrvaneMAXManagerByName> maxManager() {
  return platform::ClassRegistry::instance<OrvaneMAXManagerByName>("OrvaneMAXManager");
}

platform::dispatch::Duration seconds(double value) {
  return std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(value));
}

}  // namespace

// The type is chosen in order: the argument, then the cached configuration, then kMixedType. Null
// and an empty string count alike as "not given". The cached value is normalized before its own
// empty check, so that check sees the same text the caller would get.
std::string OrvaneSDKPublic::normalizedSDKType(const std::optional<std::string>& sdkType) {
  std::string type = sdkType.value_or("");
  if (type.empty()) {
    type = normalized(KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration());
    KVLogUtils::warning(
        kTag, "[OrvaneSDKPublic] ⚠️ 未指定SDK类型，使用缓存类型: %@", type);
    if (type.empty()) {
      type = kMixedType;
      KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ 无缓存SDK类型，使用默认: %@",
                          type);
    }
  }
  return normalized(type);
}

// Picks the road for the resolved type. "IS" goes through compliance and then IronSource, "MAX"
// starts its manager and later asks for ATT, and the mixed type starts neither until Adjust has
// been asked. Any other type only resets the attribution state and logs a warning.
void OrvaneSDKPublic::initializeAdPlatformWithSDKType(const std::optional<std::string>& sdkType) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] initializeAdPlatformWithSDKType: %@", sdkType);
  // The later steps assert the main thread, so a call from elsewhere is queued again there with
  // its own copy of sdkType and returns at once. The weak pointer means a queued call does not
  // keep the object alive.
  if (!platform::dispatch::isMainThread()) {
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    platform::dispatch::mainQueue().async([weak, sdkType] {
      if (auto self = weak.lock()) self->initializeAdPlatformWithSDKType(sdkType);
    });
    return;
  }
  const std::string type = normalizedSDKType(sdkType);
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 广告平台类型: %@", type);
  if (type == kMixedType) {
    // A refused entry into the waiting state ends the call here, before the delegate is set and
    // before Adjust is asked.
    if (!enterAttributionWaitingState()) return;
    // The delegate is set before askAdjustForAttribution below, so an answer already has a
    // receiver. shared_from_this requires that this object is owned by a shared_ptr.
    OVAdjustManager::sharedManager().setDelegate(
        std::static_pointer_cast<OVAdjustDelegate>(shared_from_this()));
    updateThinkingCommonProperties("", false);
  } else {
    // Every type but the mixed one, unknown ones included, drops any attribution state here, so a
    // switch from "IS&MAX" to "MAX" does not stay in the waiting state.
    resetAttributionStateToIdle();
  }
  if (type == "IS") {
    // The active type must be set before IronSource starts, because setupInterstitialSceneManager
    // reads it to decide which manager to wire in.
    setActiveSDKType("IS");
    updateThinkingCommonProperties("IS", false);
    startIronSourceAfterConsent();
  } else if (type == "MAX") {
    startMAX();
  } else if (type == kMixedType) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] IS&MAX混合模式，等待Adjust归因");
    askAdjustForAttribution();
  } else {
    KVLogUtils::warning(
        kTag, "[OrvaneSDKPublic] ⚠️ 未知的SDK类型: %@，不启动广告平台", type);
  }
  // Marks the end of the synchronous part only. Compliance, the MAX start, the ATT request or the
  // attribution answer may still be pending when this is logged.
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 广告平台初始化流程结束: %@", type);
}

// The callback can run before this method returns when compliance was already completed; otherwise
// it arrives through the main queue. startIronSource asserts that thread, so this method has to be
// called on it too.
void OrvaneSDKPublic::startIronSourceAfterConsent() {
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  initializeComplianceWithCompletion([weak](bool success, const std::optional<Error>& error) {
    auto self = weak.lock();
    if (!self) return;
    // Consent never holds IronSource back.
    if (!success && error) {
      KVLogUtils::error(kTag, "[OrvaneSDKPublic] 合规初始化失败: %@",
                        error->localizedDescription());
    }
    self->startIronSource();
  });
}

void OrvaneSDKPublic::startIronSource() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (auto ironSource =
          platform::ClassRegistry::instance<OVIronsourceManagerByName>("OVIronsourceManager")) {
    ironSource->initIronSource();
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] IronSource已启动");
  } else {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 未找到OVIronsourceManager，跳过IronSource启动");
  }
  // Runs even when the IronSource manager was not found, so scene management does not depend on
  // that lookup.
  setupInterstitialSceneManager();
}

// Order matters here: the active type is recorded first because the scene wiring at the end of
// this road reads it, and the privacy settings are handed to the manager before the queued block
// calls initMAXWithCompletion.
void OrvaneSDKPublic::startMAX() {
  ORVANE_ASSERT_MAIN_THREAD();
  setActiveSDKType("MAX");
  updateThinkingCommonProperties("MAX", false);
  logIABConsentValues("PreInit");
  applyTermsAndPrivacyPolicyFlowSettings();
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak] {
    if (!weak.lock()) return;
    // The MAX completion and the time-out race; only the first acts. Both run on the main
    // queue, so the flag needs no lock.
    auto handled = std::make_shared<bool>(false);
    // The holder is created before the task so that the MAX completion can capture it and cancel
    // the timer from a separate block.
    auto timeout = std::make_shared<platform::dispatch::DelayedTask>();
    *timeout =
        platform::dispatch::mainQueue().after(seconds(kMAXStartTimeoutSeconds), [weak, handled] {
          if (*handled) return;
          *handled = true;
          KVLogUtils::warning(
              kTag, "[OrvaneSDKPublic] ⚠️ MAX初始化回调超时(15s)，继续ATT流程");
          if (auto self = weak.lock()) self->runTrackingPermissionStep();
        });
    auto max = maxManager();
    if (!max) {
      KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 未找到OrvaneMAXManager，跳过MAX启动");
      return;
    }
    max->initMAXWithCompletion([weak, handled, timeout](OVMAXConsentFlowUserGeography geography) {
      platform::dispatch::mainQueue().async([weak, handled, timeout, geography] {
        // When the time-out has already fired, the late answer is only logged. Its geography is
        // then unused, so the manual consent form is not shown in that run.
        if (*handled) {
          KVLogUtils::info(kTag, "[OrvaneSDKPublic] MAX初始化回调晚于超时，忽略");
          return;
        }
        *handled = true;
        timeout->cancel();
        if (auto self = weak.lock()) self->continueMAXStartup(geography);
      });
    });
  });
}

// Decides whether the manual consent form comes before the ATT step. It is shown only for a GDPR
// geography with no stored consent string; GDPR with a string, Other and Unknown go straight on.
// Both branches end in runTrackingPermissionStep.
void OrvaneSDKPublic::continueMAXStartup(OVMAXConsentFlowUserGeography geography) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] MAX初始化完成，地区: %@", geographyName(geography));
  // This is the standard IAB TCF key in which a consent platform leaves its encoded string. User
  // defaults can hold any type, so a value that is not a string, or is empty, counts as no consent
  // string.
  auto stored = platform::UserDefaults::standardUserDefaults().objectForKey("IABTCF_TCString");
  const bool hasTCString =
      stored && stored->is_string() && !stored->get_ref<const std::string&>().empty();
  if (geography == OVMAXConsentFlowUserGeographyGDPR && !hasTCString) {
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    showManualExistingUserUMPThen([weak] {
      // Logged outside the weak check, so the values after the form are recorded even if this
      // object is gone by then.
      logIABConsentValues("AfterUMP");
      if (auto self = weak.lock()) self->runTrackingPermissionStep();
    });
    return;
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] MAX已就绪");
  logIABConsentValues("InitComplete");
  runTrackingPermissionStep();
}

// Requests ATT now if the application is active, otherwise waits for the next activation. The
// system shows the ATT prompt only while the application is active, so asking earlier would not
// bring it up.
void OrvaneSDKPublic::runTrackingPermissionStep() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 进入ATT授权步骤");
  auto& application = platform::Application::sharedApplication();
  if (application.applicationState() == platform::ApplicationState::Active) {
    requestTrackingPermission();
    return;
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 应用未激活，等待激活后请求ATT");
  // A second call while still waiting keeps the existing observer, so one activation leads to one
  // request.
  if (didBecomeActiveObserver_.isRegistered()) return;
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  didBecomeActiveObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::Application::kDidBecomeActiveNotification, nullptr,
      [weak](const platform::Notification&) {
        // The observer is removed on the main queue, where it was added.
        platform::dispatch::mainQueue().async([weak] {
          auto self = weak.lock();
          // Two activations can each queue this block before the first one runs. The first clears
          // the observer, and the second then finds it unregistered and stops.
          if (!self || !self->didBecomeActiveObserver_.isRegistered()) return;
          platform::NotificationCenter::defaultCenter().removeObserver(
              self->didBecomeActiveObserver_);
          // Cleared as well as removed, since isRegistered() is what lets a later
          // runTrackingPermissionStep add a new observer.
          self->didBecomeActiveObserver_ = {};
          self->requestTrackingPermission();
        });
      });
}

// Waits one second, asks for ATT and then wires the scene manager whatever the outcome, since both
// callback arguments are ignored. The final hop to the main queue is there because
// setupInterstitialSceneManager asserts that thread.
void OrvaneSDKPublic::requestTrackingPermission() {
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  platform::dispatch::mainQueue().after(std::chrono::seconds(1), [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto& att = OVATTManager::sharedManager();
    // The delegate is read when the delayed block runs, so one set during that second is still the
    // one used.
    att.setDelegate(self->adDelegate());
    att.requestATTPermissionWithCompletion([weak](bool, const std::optional<Error>&) {
      KVLogUtils::info(kTag, "[OrvaneSDKPublic] ATT授权流程完成");
      platform::dispatch::mainQueue().async([weak] {
        if (auto self = weak.lock()) self->setupInterstitialSceneManager();
      });
    });
  });
}

// Builds the settings from the ConsentFlowInfo dictionary in the main bundle's Info.plist. If the
// bundle or the dictionary is missing, or the entry is not a dictionary, the default-constructed
// settings are returned.
OVMAXTermsAndPrivacyPolicyFlowSettings OrvaneSDKPublic::termsAndPrivacyPolicyFlowSettings() {
  OVMAXTermsAndPrivacyPolicyFlowSettings settings;
  auto bundle = platform::Bundle::mainBundle();
  std::optional<Json> info =
      bundle ? bundle->objectForInfoDictionaryKey("ConsentFlowInfo") : std::nullopt;
  if (!info || !info->is_object()) return settings;
  settings.enabled = truthOf(*info, "ConsentFlowEnabled");
  settings.privacyPolicyURL = nonEmptyString(*info, "ConsentFlowPrivacyPolicy");
  settings.termsOfServiceURL = nonEmptyString(*info, "ConsentFlowTermsOfService");
  settings.showTermsAndPrivacyPolicyAlertInGDPR =
      truthOf(*info, "ConsentFlowShowTermsAndPrivacyPolicyAlertInGDPR");
  return settings;
}

void OrvaneSDKPublic::applyTermsAndPrivacyPolicyFlowSettings() {
  const OVMAXTermsAndPrivacyPolicyFlowSettings settings = termsAndPrivacyPolicyFlowSettings();
  auto max = maxManager();
  if (!max) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 未找到OrvaneMAXManager，跳过隐私流程设置");
    return;
  }
  max->setTermsAndPrivacyPolicyFlowSettings(settings);
  KVLogUtils::info(kTag,
                   "[OrvaneSDKPublic] MAX隐私流程: enabled=%@, privacy=%@, terms=%@, "
                   "showInGDPR=%@",
                   settings.enabled ? "YES" : "NO", settings.privacyPolicyURL,
                   settings.termsOfServiceURL,
                   settings.showTermsAndPrivacyPolicyAlertInGDPR ? "YES" : "NO");
}

// Writes a snapshot of the consent keys, with phase naming the point in the flow so that snapshots
// can be compared. It touches no member state, which lets callbacks use it without a live object.
void OrvaneSDKPublic::logIABConsentValues(const std::string& phase) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  auto value = [&](const char* key) -> std::string {
    auto stored = defaults.objectForKey(key);
    return stored ? orvane::description(*stored) : std::string("(null)");
  };
  std::string tcString;
  if (auto stored = defaults.objectForKey("IABTCF_TCString"); stored && stored->is_string()) {
    tcString = stored->get<std::string>();
  }
  // The consent string is cut to its first 80 characters while len gives the full size, so a
  // 300-character string prints 80 characters and len=300.
  KVLogUtils::info(kTag,
                   "[OrvaneSDKPublic] IAB[%@] gdprApplies=%@, TCString=%@ (len=%lu), "
                   "AddtlConsent=%@, PurposeConsents=%@, VendorConsents=%@, CmpSdkID=%@, UMP=%@",
                   phase, value("IABTCF_gdprApplies"), tcString.substr(0, 80),
                   static_cast<unsigned long>(tcString.size()), value("IABTCF_AddtlConsent"),
                   value("IABTCF_PurposeConsents"), value("IABTCF_VendorConsents"),
                   value("IABTCF_CmpSdkID"),
                   umpStatusName(ump::UMPConsentInformation::sharedInstance().consentStatus()));
}

// With compliance already completed the completion runs synchronously, before this method returns.
// Otherwise it runs later on the main queue, so callers must cope with both timings.
void OrvaneSDKPublic::initializeComplianceWithCompletion(Completion completion) {
  if (isComplianceCompleted()) {
    if (completion) completion(true, std::nullopt);
    return;
  }
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  OVComplianceManager::sharedManager().initializeComplianceWithCompletion(
      [weak, completion = std::move(completion)](bool success, const std::optional<Error>& error) {
        if (auto self = weak.lock()) {
          if (success) {
            // Only success is remembered. After a failure the next call goes to the compliance
            // manager again.
            self->complianceCompleted_ = true;
          } else {
            KVLogUtils::error(kTag, "[OrvaneSDKPublic] 合规流程失败: %@",
                              error ? error->localizedDescription() : std::string("(null)"));
          }
        }
        if (!completion) return;
        // The completion is delivered even if this object has been destroyed meanwhile, because it
        // is captured on its own and not through the weak pointer.
        platform::dispatch::mainQueue().async(
            [completion, success, error] { completion(success, error); });
      });
}

// Resets the consent information, requests an update, loads the form and presents it if consent is
// still required. Every early exit calls finish, so a failed update, a failed load or a missing
// presenter still lets the start-up go on to then.
void OrvaneSDKPublic::showManualExistingUserUMPThen(std::function<void()> then) {
  // Runs once on every road.
  auto once = std::make_shared<std::function<void()>>(std::move(then));
  // The nested handlers each hold a copy of this lambda, but all copies share one function through
  // the shared pointer. The function is moved out and the slot set to null before the call, so a
  // second or re-entrant finish finds nothing to run; a moved-from std::function alone is not
  // guaranteed to be empty. An empty then is skipped by the same test.
  auto finish = [once] {
    if (!*once) return;
    auto block = std::move(*once);
    *once = nullptr;
    block();
  };
  platform::dispatch::mainQueue().async([finish] {
    auto& information = ump::UMPConsentInformation::sharedInstance();
    information.reset();
    ump::UMPRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    ump::UMPDebugSettings debug;
    // An earlier cached answer must not hide the form.
    debug.geography = ump::UMPDebugGeography::EEA;
    parameters.debugSettings = debug;
    information.requestConsentInfoUpdateWithParameters(
        parameters, [finish](const std::optional<Error>& error) {
          if (error) {
            KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ UMP更新失败: %@",
                                error->localizedDescription());
            finish();
            return;
          }
          // This status is only logged; the form is loaded whatever it says, and the decision to
          // present is taken after loading.
          const auto status = ump::UMPConsentInformation::sharedInstance().consentStatus();
          KVLogUtils::info(kTag, "[OrvaneSDKPublic] UMP状态: %@", umpStatusName(status));
          ump::UMPConsentForm::loadWithCompletionHandler(
              [finish](const std::shared_ptr<ump::UMPConsentForm>& form,
                       const std::optional<Error>& loadError) {
                if (loadError || !form) {
                  KVLogUtils::warning(
                      kTag, "[OrvaneSDKPublic] ⚠️ UMP表单加载失败: %@",
                      loadError ? loadError->localizedDescription() : std::string("(null)"));
                  finish();
                  return;
                }
                // Read again because loading is asynchronous. Only Required leads to the form, so
                // Obtained, NotRequired and Unknown all move on without showing it.
                const auto current = ump::UMPConsentInformation::sharedInstance().consentStatus();
                if (current != ump::UMPConsentStatus::Required) {
                  KVLogUtils::info(kTag, "[OrvaneSDKPublic] UMP无需展示表单: %@",
                                   umpStatusName(current));
                  finish();
                  return;
                }
                auto presenter = topMostViewController();
                if (!presenter) {
                  KVLogUtils::warning(kTag,
                                      "[OrvaneSDKPublic] ⚠️ 无可用控制器展示UMP表单");
                  finish();
                  return;
                }
                // The handler's error is ignored, so a form that could not be presented leads on
                // just like one the user closed.
                form->presentFromViewController(presenter, [finish](const std::optional<Error>&) {
                  KVLogUtils::info(
                      kTag, "[OrvaneSDKPublic] UMP表单关闭: %@",
                      umpStatusName(ump::UMPConsentInformation::sharedInstance().consentStatus()));
                  finish();
                });
              });
        });
  });
}

// Both roads end here, and it may run several times. Each call wires the managers again for the
// current type, while scene management is started only once per object.
void OrvaneSDKPublic::setupInterstitialSceneManager() {
  ORVANE_ASSERT_MAIN_THREAD();
  auto scenes = platform::ClassRegistry::instance<OVInterstitialSceneManagerByName>(
      "OVInterstitialSceneManager");
  if (!scenes) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 未找到OVInterstitialSceneManager，跳过");
    return;
  }
  const std::optional<std::string> type = activeSDKType();
  const bool unchanged = hasSetupInterstitialSceneManager_ && lastSceneManagerSDKType_ == type;
  // Copied before the next line overwrites the field, so the change log can show the old type
  // beside the new one.
  const std::optional<std::string> previous = lastSceneManagerSDKType_;
  lastSceneManagerSDKType_ = type;
  // Both lookups may give null, and that null is passed on to the scene manager as it is.
  auto ironSource =
      platform::ClassRegistry::instance<OVInterstitialManagerByName>("OVInterstitialManager");
  auto max = platform::ClassRegistry::instance<OVInterstitialManagerByName>(
      "OrvaneMAXInterstitialManager");
  if (type == "IS") {
    scenes->setIronSourceManager(ironSource);
    // The unused side is cleared explicitly, so a change from MAX to IS does not leave the MAX
    // manager wired in.
    scenes->setMaxManager(nullptr);
  } else if (type == "MAX") {
    scenes->setMaxManager(max);
    scenes->setIronSourceManager(nullptr);
  } else {
    // Reached when no active type is set, since an empty optional equals neither "IS" nor "MAX".
    // Both managers are then offered.
    scenes->setIronSourceManager(ironSource);
    scenes->setMaxManager(max);
  }
  if (!hasSetupInterstitialSceneManager_) {
    hasSetupInterstitialSceneManager_ = true;
    // Started only after the managers above are set, so scene management begins with its sources
    // in place.
    scenes->startSceneManagement();
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 插屏场景管理器已启动: %@", type);
  } else if (!unchanged) {
    // With a first call for "IS" and a second for "MAX", this logs IS -> MAX. A repeated call with
    // the same type logs nothing.
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 插屏场景管理器类型变更: %@ -> %@", previous, type);
  }
}

std::optional<std::string> OrvaneSDKPublic::lastSceneManagerSDKType() const {
  // The scene manager fields have no lock and rely on the main thread, hence the assertion even
  // for a read.
  ORVANE_ASSERT_MAIN_THREAD();
  return lastSceneManagerSDKType_;
}

void OrvaneSDKPublic::updateThinkingCommonProperties(const std::optional<std::string>& sdkType,
                                                     const std::optional<bool>& attributionLate) {
  // The level id is passed as nullopt, so this call supplies only the SDK type and the
  // late-attribution flag.
  OVThinkingManager::sharedManager().thinkingUpdateCommonEventPropertiesWithLevelId(
      std::nullopt, sdkType, attributionLate);
}

void OrvaneSDKPublic::setActiveSDKType(const std::optional<std::string>& type) {
  // Unlike the scene manager fields, the active type is guarded by mutex_, so this write does not
  // depend on the calling thread.
  std::lock_guard lock(mutex_);
  activeSDKType_ = type;
}

}  // namespace orvane
