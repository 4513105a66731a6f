#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/Geometry.h"
#include "platform/system/StoreProduct.h"

namespace orvane {

// The consent sequence's result record; its area defines it.
struct OVComplianceResult;

// The one callback interface through which the SDK reports ad, consent, purchase, restore,
// product-list, native-position, Facebook and store-page outcomes to the application. The shell
// implements it and hands it to the facade, which passes it on to every manager that calls back.
//
// Every method is optional: the defaults do nothing, and a sender calls a method only after
// respondsToSelector() answers yes for its exact selector (send() below does both). A sender may
// call from any thread; the receiver moves UI work and script messages to the main queue itself.
//
// This header, the fan-out slice and the login state code beside it are the only facade headers
// lower areas include (orvane_facade_api); they depend on platform/ alone.
class OVAdDelegate {
 public:
  // The calling manager, the facade or nullptr (purchase, restore and product callbacks, some
  // rewarded-video ones). Receivers never rely on it.
  using Sender = const void*;

  virtual ~OVAdDelegate() = default;

  // Whether the delegate implements the method with this exact selector ("ovAdManager:didLoadAd:
  // adType:"); implementers answer through platform::RespondsTo.
  virtual bool respondsToSelector(std::string_view /*selector*/) const { return false; }

  // Calls `call` on the delegate when it is still there and implements `selector`; answers whether
  // it did.
  template <class Call>
  static bool send(const std::weak_ptr<OVAdDelegate>& delegate, std::string_view selector,
                   Call&& call) {
    std::shared_ptr<OVAdDelegate> target = delegate.lock();
    if (!target || !target->respondsToSelector(selector)) return false;
    std::forward<Call>(call)(*target);
    return true;
  }

  // Generic ad callbacks: ad identifier and ad type ("rewarded_video", "interstitial", "banner",
  // "native", "splash").
  virtual void didLoadAd(Sender /*sender*/, const std::string& /*adId*/,
                         const std::string& /*adType*/) {}  // ovAdManager:didLoadAd:adType:
  virtual void didFailToLoadAd(Sender /*sender*/, const std::string& /*adId*/,
                               const std::string& /*adType*/, const Error& /*error*/) {
  }  // ovAdManager:didFailToLoadAd:adType:error:
  virtual void willShowAd(Sender /*sender*/, const std::string& /*adId*/,
                          const std::string& /*adType*/) {}  // ovAdManager:willShowAd:adType:
  virtual void didShowAd(Sender /*sender*/, const std::string& /*adId*/,
                         const std::string& /*adType*/) {}  // ovAdManager:didShowAd:adType:
  virtual void didFailToShowAd(Sender /*sender*/, const std::string& /*adId*/,
                               const std::string& /*adType*/, const Error& /*error*/) {
  }  // ovAdManager:didFailToShowAd:adType:error:
  virtual void didClickAd(Sender /*sender*/, const std::string& /*adId*/,
                          const std::string& /*adType*/) {}  // ovAdManager:didClickAd:adType:
  virtual void didCloseAd(Sender /*sender*/, const std::string& /*adId*/,
                          const std::string& /*adType*/) {}  // ovAdManager:didCloseAd:adType:

  // Rewarded video.
  virtual void didStartRewardedVideo(Sender /*sender*/, const std::string& /*adId*/) {
  }  // ovAdManager:didStartRewardedVideo:
  virtual void didCompleteRewardedVideo(Sender /*sender*/, const std::string& /*adId*/,
                                        const Json& /*reward*/) {
  }  // ovAdManager:didCompleteRewardedVideo:reward:
  virtual void didShowRewardedVideoForScene(Sender /*sender*/, const std::string& /*scene*/,
                                            const std::string& /*adId*/) {
  }  // ovAdManager:didShowRewardedVideoForScene:adId:
  virtual void didCloseRewardedVideoForScene(Sender /*sender*/, const std::string& /*scene*/,
                                             const std::string& /*adId*/, bool /*isUserRewarded*/) {
  }  // ovAdManager:didCloseRewardedVideoForScene:adId:isUserRewarded:
  virtual void didFailToShowRewardedVideoForScene(Sender /*sender*/, const std::string& /*scene*/,
                                                  const Error& /*error*/) {
  }  // ovAdManager:didFailToShowRewardedVideoForScene:error:

  // Interstitial.
  virtual void didLoadInterstitialForScene(Sender /*sender*/, const std::string& /*scene*/,
                                           const std::string& /*adId*/) {
  }  // ovAdManager:didLoadInterstitialForScene:adId:
  virtual void didFailToLoadInterstitialForScene(Sender /*sender*/, const std::string& /*scene*/,
                                                 const Error& /*error*/) {
  }  // ovAdManager:didFailToLoadInterstitialForScene:error:
  virtual void willShowInterstitialForScene(Sender /*sender*/, const std::string& /*scene*/,
                                            const std::string& /*adId*/) {
  }  // ovAdManager:willShowInterstitialForScene:adId:
  virtual void didShowInterstitialForScene(Sender /*sender*/, const std::string& /*scene*/,
                                           const std::string& /*adId*/) {
  }  // ovAdManager:didShowInterstitialForScene:adId:
  virtual void didFailToShowInterstitialForScene(Sender /*sender*/, const std::string& /*scene*/,
                                                 const Error& /*error*/) {
  }  // ovAdManager:didFailToShowInterstitialForScene:error:
  virtual void didClickInterstitialForScene(Sender /*sender*/, const std::string& /*scene*/,
                                            const std::string& /*adId*/) {
  }  // ovAdManager:didClickInterstitialForScene:adId:
  virtual void didCloseInterstitialForScene(Sender /*sender*/, const std::string& /*scene*/,
                                            const std::string& /*adId*/) {
  }  // ovAdManager:didCloseInterstitialForScene:adId:

  // Banner.
  virtual void didChangeBannerSize(Sender /*sender*/, const std::string& /*adId*/,
                                   platform::Size /*size*/) {
  }  // ovAdManager:didChangeBannerSize:size:
  virtual void didLoadBannerForScene(Sender /*sender*/, const std::string& /*scene*/,
                                     const std::string& /*adId*/) {
  }  // ovAdManager:didLoadBannerForScene:adId:
  virtual void didFailToLoadBannerForScene(Sender /*sender*/, const std::string& /*scene*/,
                                           const Error& /*error*/) {
  }  // ovAdManager:didFailToLoadBannerForScene:error:
  virtual void willShowBannerForScene(Sender /*sender*/, const std::string& /*scene*/,
                                      const std::string& /*adId*/) {
  }  // ovAdManager:willShowBannerForScene:adId:
  virtual void didShowBannerForScene(Sender /*sender*/, const std::string& /*scene*/,
                                     const std::string& /*adId*/) {
  }  // ovAdManager:didShowBannerForScene:adId:
  virtual void didFailToShowBannerForScene(Sender /*sender*/, const std::string& /*scene*/,
                                           const Error& /*error*/) {
  }  // ovAdManager:didFailToShowBannerForScene:error:
  virtual void didClickBannerForScene(Sender /*sender*/, const std::string& /*scene*/,
                                      const std::string& /*adId*/) {
  }  // ovAdManager:didClickBannerForScene:adId:
  virtual void didRemoveBannerForScene(Sender /*sender*/, const std::string& /*scene*/,
                                       const std::string& /*adId*/) {
  }  // ovAdManager:didRemoveBannerForScene:adId:
  virtual void didChangeBannerSizeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                           const std::string& /*adId*/, platform::Size /*size*/) {
  }  // ovAdManager:didChangeBannerSizeForScene:adId:size:

  // App-open (splash) ad.
  virtual void didShowSplashAdForScene(Sender /*sender*/, const std::string& /*scene*/,
                                       const std::string& /*adId*/) {
  }  // ovAdManager:didShowSplashAdForScene:adId:
  virtual void didCloseSplashAdForScene(Sender /*sender*/, const std::string& /*scene*/,
                                        const std::string& /*adId*/, bool /*isUserClicked*/) {
  }  // ovAdManager:didCloseSplashAdForScene:adId:isUserClicked:
  virtual void didFailToShowSplashAdForScene(Sender /*sender*/, const std::string& /*scene*/,
                                             const Error& /*error*/) {
  }  // ovAdManager:didFailToShowSplashAdForScene:error:

  // Native ad by scene.
  virtual void didLoadNativeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                     const std::string& /*adId*/) {
  }  // ovAdManager:didLoadNativeForScene:adId:
  virtual void didFailToLoadNativeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                           const Error& /*error*/) {
  }  // ovAdManager:didFailToLoadNativeForScene:error:
  virtual void willShowNativeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                      const std::string& /*adId*/) {
  }  // ovAdManager:willShowNativeForScene:adId:
  virtual void didShowNativeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                     const std::string& /*adId*/) {
  }  // ovAdManager:didShowNativeForScene:adId:
  virtual void didFailToShowNativeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                           const Error& /*error*/) {
  }  // ovAdManager:didFailToShowNativeForScene:error:
  virtual void didClickNativeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                      const std::string& /*adId*/) {
  }  // ovAdManager:didClickNativeForScene:adId:
  virtual void didHideNativeForScene(Sender /*sender*/, const std::string& /*scene*/,
                                     const std::string& /*adId*/) {
  }  // ovAdManager:didHideNativeForScene:adId:

  // Native ad by position; no sender.
  virtual void onNativeShow(const std::string& /*scene*/, uint64_t /*position*/) {
  }  // onNativeShow:position:
  virtual void onNativeShowFail(const std::string& /*scene*/, uint64_t /*position*/,
                                const Error& /*error*/) {}       // onNativeShowFail:position:error:
  virtual void onNativeRemoved(const std::string& /*scene*/) {}  // onNativeRemoved:
  virtual void onNativeClick(const std::string& /*scene*/) {}    // onNativeClick:

  // Consent; the sender is the consent manager (the tracking-permission manager for the two
  // tracking calls).
  virtual void ovComplianceManagerDidStartComplianceCheck(Sender /*sender*/) {
  }  // ovComplianceManagerDidStartComplianceCheck:
  virtual void didCompleteComplianceCheck(Sender /*sender*/,
                                          std::shared_ptr<const OVComplianceResult> /*result*/) {
  }  // ovComplianceManager:didCompleteComplianceCheck:
  virtual void didFailComplianceCheck(Sender /*sender*/, const std::optional<Error>& /*error*/) {
  }  // ovComplianceManager:didFailComplianceCheck:
  virtual void ovComplianceManagerWillRequestATTPermission(Sender /*sender*/) {
  }  // ovComplianceManagerWillRequestATTPermission:
  // The platform's tracking authorisation status.
  virtual void didUpdateATTStatus(Sender /*sender*/, int64_t /*status*/) {
  }  // ovComplianceManager:didUpdateATTStatus:
  virtual void ovComplianceManagerWillShowGDPRConsent(Sender /*sender*/) {
  }  // ovComplianceManagerWillShowGDPRConsent:
  virtual void didUpdateGDPRConsent(Sender /*sender*/, bool /*consented*/,
                                    const std::string& /*consentString*/) {
  }  // ovComplianceManager:didUpdateGDPRConsent:consentString:
  virtual void ovComplianceManagerWillShowCCPAPrivacyForm(Sender /*sender*/) {
  }  // ovComplianceManagerWillShowCCPAPrivacyForm:
  virtual void didUpdateCCPAOptOut(Sender /*sender*/, bool /*optOut*/) {
  }  // ovComplianceManager:didUpdateCCPAOptOut:

  // Facebook; no sender.
  virtual void ovFacebookLoginSuccess(const Json& /*userInfo*/) {}  // ovFacebookLoginSuccess:
  virtual void ovFacebookLoginError(const Error& /*error*/) {}      // ovFacebookLoginError:
  virtual void ovFacebookLoginCancel() {}
  virtual void ovFacebookShareComplete(bool /*success*/, const std::string& /*message*/) {
  }  // ovFacebookShareComplete:message:
  virtual void ovFacebookUserInfoSuccess(const Json& /*userInfo*/) {}  // ovFacebookUserInfoSuccess:
  virtual void ovFacebookUserInfoError(const Error& /*error*/) {}      // ovFacebookUserInfoError:

  // Purchases, restore and products; the sender is nullptr.
  virtual void didBeginInAppPurchase(Sender /*sender*/, const std::string& /*productId*/) {
  }  // ovAdManager:didBeginInAppPurchase:
  virtual void didSuccessInAppPurchase(Sender /*sender*/, const std::string& /*productId*/,
                                       const std::string& /*transactionId*/) {
  }  // ovAdManager:didSuccessInAppPurchase:transactionId:
  virtual void didFailInAppPurchase(Sender /*sender*/, const std::string& /*productId*/,
                                    const Error& /*error*/) {
  }  // ovAdManager:didFailInAppPurchase:error:
  // The product identifier may be empty.
  virtual void didBeginRestoreInAppPurchase(Sender /*sender*/, const std::string& /*productId*/) {
  }  // ovAdManager:didBeginRestoreInAppPurchase:
  virtual void didSuccessRestoreInAppPurchase(Sender /*sender*/, const std::string& /*productId*/,
                                              const std::string& /*transactionId*/) {
  }  // ovAdManager:didSuccessRestoreInAppPurchase:transactionId:
  // The product identifier may be empty.
  virtual void didFailRestoreInAppPurchase(Sender /*sender*/, const std::string& /*productId*/,
                                           const Error& /*error*/) {
  }  // ovAdManager:didFailRestoreInAppPurchase:error:
  virtual void didReceiveProductList(Sender /*sender*/,
                                     const std::vector<platform::StoreProduct>& /*products*/) {
  }  // ovAdManager:didReceiveProductList:
  virtual void didFailToReceiveProductList(Sender /*sender*/, const Error& /*error*/) {
  }  // ovAdManager:didFailToReceiveProductList:

  // Store page; no sender.
  virtual void ovAppStoreOpenDidFinishWithResult(int64_t /*result*/,
                                                 const std::optional<Error>& /*error*/) {
  }  // ovAppStoreOpenDidFinishWithResult:error:
};

}  // namespace orvane
