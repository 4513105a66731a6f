// AppController's side of the SDK's ad delegate: outcomes to script messages.
#include "platform/base/format.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "shell/AppController.h"
#include "shell/AudioSessionReset.h"
#include "shell/ProductListMessage.h"
#include "shell/ProgressViews.h"

namespace orvane::shell {

namespace {

// Each side keeps one decimal, so a 320 by 50 banner is logged as "320.0x50.0".
std::string sizeText(platform::Size size) { return format("%.1fx%.1f", size.width, size.height); }

// Keeps an empty product id visible in a log line: a failed restore without a product reads "nil:
// no fill" rather than starting with a bare colon.
std::string orNil(const std::string& text) { return text.empty() ? "nil" : text; }

// The compliance failure hands over an optional error, unlike the other failure callbacks here,
// which take a reference and read its description directly. With no error the log line ends in
// "(null)".
std::string errorText(const std::optional<Error>& error) {
  return error ? error->localizedDescription() : "(null)";
}

// Every argument is forwarded as it came, so texts, booleans and JSON can all stand behind "%@".
// The format is a plain run-time pointer: its placeholders have to be matched to the arguments by
// hand, in number and in order. The consent and Facebook callbacks log under this ad tag too,
// while the purchase callbacks use the IAP tag.
template <class... Args>
void logAd(const char* format, const Args&... args) {
  KVLogUtils::info(KVLogTagAd, format, args...);
}

// The restore view follows the restore's outcome, on the main queue after any message.
void tellRestoreViewLater(bool succeeded) {
  // The outcome is captured by value because the block runs after this function has returned. A
  // caller that wants the script told first has to send its message before calling this.
  platform::dispatch::mainQueue().async([succeeded] {
    // Looked up when the block runs, not when it is posted, since the views may begin to go away
    // in between. The local pointer also holds them for the length of the call below.
    auto views = ProgressViews::sharedUnlessTearingDown();
    if (!views) return;
    if (succeeded) {
      views->restoreSucceeded();
    } else {
      views->restoreFailed();
    }
  });
}

void dismissPurchaseViewLater() {
  // Posted after the message, so the script hears of the purchase before the view goes.
  platform::dispatch::mainQueue().async([] {
    // No views during teardown means there is nothing left to dismiss, so the block simply ends.
    if (auto views = ProgressViews::sharedUnlessTearingDown()) views->dismissPurchaseProgressView();
  });
}

}  // namespace

// Shared ending for a finished ad: the end message first, then the audio reset as a separate
// main-queue block. Posting the reset puts it behind this message and ahead of whatever is sent
// next. On an interstitial close the script therefore sees no audio calls at "playAdsEnd" and two
// of them, category and activation, by "interstitialClose". Calling the reset directly would break
// that order.
void AppController::sendAdsEnd() {
  senDcosJsString("playAdsEnd");
  platform::dispatch::mainQueue().async([] { resetAudioSession(); });
}

// Generic ad callbacks.

void AppController::didLoadAd(Sender, const std::string& adId, const std::string& adType) {
  // The generic callbacks end at the log. The script messages come from the rewarded-video and
  // scene callbacks further down, so a message added here would reach the script on top of theirs.
  logAd("[AppController] didLoadAd adId=%@ adType=%@", adId, adType);
}

void AppController::didFailToLoadAd(Sender, const std::string& adId, const std::string& adType,
                                    const Error& error) {
  logAd("[AppController] didFailToLoadAd adId=%@ adType=%@ error=%@", adId, adType,
        error.localizedDescription());
}

void AppController::willShowAd(Sender, const std::string& adId, const std::string& adType) {
  logAd("[AppController] willShowAd adId=%@ adType=%@", adId, adType);
}

void AppController::didShowAd(Sender, const std::string& adId, const std::string& adType) {
  logAd("[AppController] didShowAd adId=%@ adType=%@", adId, adType);
}

// A show failure reported here is not passed to the script. The failure messages come from the
// scene callbacks: "rewardad_fail" for rewarded video and "interstitialClose" for an interstitial.
void AppController::didFailToShowAd(Sender, const std::string& adId, const std::string& adType,
                                    const Error& error) {
  logAd("[AppController] didFailToShowAd adId=%@ adType=%@ error=%@", adId, adType,
        error.localizedDescription());
}

void AppController::didClickAd(Sender, const std::string& adId, const std::string& adType) {
  logAd("[AppController] didClickAd adId=%@ adType=%@", adId, adType);
}

void AppController::didCloseAd(Sender, const std::string& adId, const std::string& adType) {
  logAd("[AppController] didCloseAd adId=%@ adType=%@", adId, adType);
}

// Rewarded video.

void AppController::didStartRewardedVideo(Sender, const std::string& adId) {
  logAd("[AppController] didStartRewardedVideo adId=%@", adId);
  // didShowRewardedVideoForScene sends the same text. Nothing here remembers that it has gone out,
  // so if both callbacks arrive for one video the script hears "playAds" twice.
  senDcosJsString("playAds");
}

// The reward's content goes to the log alone; the script gets a fixed text and has to know for
// itself what the video was worth.
void AppController::didCompleteRewardedVideo(Sender, const std::string& adId, const Json& reward) {
  logAd("[AppController] didCompleteRewardedVideo adId=%@ reward=%@", adId, reward);
  // The reward message goes ahead of the end message, and the audio reset posted by sendAdsEnd
  // runs after both.
  senDcosJsString("rewardPlayEnd");
  sendAdsEnd();
}

void AppController::didShowRewardedVideoForScene(Sender, const std::string& scene,
                                                 const std::string& adId) {
  logAd("[AppController] didShowRewardedVideoForScene scene=%@ adId=%@", scene, adId);
  senDcosJsString("playAds");
}

// The reward flag decides whether the script hears anything: true sends "rewardPlayEnd" and then
// "playAdsEnd", false sends neither.
void AppController::didCloseRewardedVideoForScene(Sender, const std::string& scene,
                                                  const std::string& adId, bool isUserRewarded) {
  logAd("[AppController] didCloseRewardedVideoForScene scene=%@ adId=%@ rewarded=%@", scene, adId,
        isUserRewarded);
  // Leaving here also skips sendAdsEnd, so no audio reset is posted for an unrewarded close.
  if (!isUserRewarded) return;
  // The same pair as in didCompleteRewardedVideo, with no state shared between the two. A
  // completion followed by a rewarded close gives four messages, the pair twice over, and the
  // tests pin that sequence.
  senDcosJsString("rewardPlayEnd");
  sendAdsEnd();
}

void AppController::didFailToShowRewardedVideoForScene(Sender, const std::string& scene,
                                                       const Error& error) {
  logAd("[AppController] didFailToShowRewardedVideoForScene scene=%@ error=%@", scene,
        error.localizedDescription());
  // Sent alone: there is no "playAdsEnd" and no audio reset on this path. The reason for the
  // failure stays in the log, since the message carries no error text.
  senDcosJsString("rewardad_fail");
}

// Interstitial.

void AppController::didLoadInterstitialForScene(Sender, const std::string& scene,
                                                const std::string& adId) {
  logAd("[AppController] didLoadInterstitialForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didFailToLoadInterstitialForScene(Sender, const std::string& scene,
                                                      const Error& error) {
  logAd("[AppController] didFailToLoadInterstitialForScene scene=%@ error=%@", scene,
        error.localizedDescription());
}

void AppController::willShowInterstitialForScene(Sender, const std::string& scene,
                                                 const std::string& adId) {
  logAd("[AppController] willShowInterstitialForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didShowInterstitialForScene(Sender, const std::string& scene,
                                                const std::string& adId) {
  logAd("[AppController] didShowInterstitialForScene scene=%@ adId=%@", scene, adId);
  // The text matches the one for rewarded video, so the script cannot tell from it which kind of
  // ad came up.
  senDcosJsString("playAds");
}

void AppController::didFailToShowInterstitialForScene(Sender, const std::string& scene,
                                                      const Error& error) {
  logAd("[AppController] didFailToShowInterstitialForScene scene=%@ error=%@", scene,
        error.localizedDescription());
  // A failed show is answered with the text that also ends a closed interstitial, so script code
  // waiting for the close goes on in both cases. The difference is that "playAdsEnd" and the audio
  // reset belong to a real close only.
  senDcosJsString("interstitialClose");
}

void AppController::didClickInterstitialForScene(Sender, const std::string& scene,
                                                 const std::string& adId) {
  logAd("[AppController] didClickInterstitialForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didCloseInterstitialForScene(Sender, const std::string& scene,
                                                 const std::string& adId) {
  logAd("[AppController] didCloseInterstitialForScene scene=%@ adId=%@", scene, adId);
  // The general end goes out before the interstitial's own message, the reverse of the rewarded
  // video order. The audio reset falls between the two, so a script that starts sound on
  // "interstitialClose" does so with the session already reset.
  sendAdsEnd();
  senDcosJsString("interstitialClose");
}

// Banner.

void AppController::didChangeBannerSize(Sender, const std::string& adId, platform::Size size) {
  // The size has no text form of its own for "%@", so sizeText makes one. Like the other banner
  // callbacks, this one sends the script nothing.
  logAd("[AppController] didChangeBannerSize adId=%@ size=%@", adId, sizeText(size));
}

void AppController::didLoadBannerForScene(Sender, const std::string& scene,
                                          const std::string& adId) {
  logAd("[AppController] didLoadBannerForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didFailToLoadBannerForScene(Sender, const std::string& scene,
                                                const Error& error) {
  logAd("[AppController] didFailToLoadBannerForScene scene=%@ error=%@", scene,
        error.localizedDescription());
}

void AppController::willShowBannerForScene(Sender, const std::string& scene,
                                           const std::string& adId) {
  logAd("[AppController] willShowBannerForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didShowBannerForScene(Sender, const std::string& scene,
                                          const std::string& adId) {
  logAd("[AppController] didShowBannerForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didFailToShowBannerForScene(Sender, const std::string& scene,
                                                const Error& error) {
  logAd("[AppController] didFailToShowBannerForScene scene=%@ error=%@", scene,
        error.localizedDescription());
}

void AppController::didClickBannerForScene(Sender, const std::string& scene,
                                           const std::string& adId) {
  logAd("[AppController] didClickBannerForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didRemoveBannerForScene(Sender, const std::string& scene,
                                            const std::string& adId) {
  logAd("[AppController] didRemoveBannerForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didChangeBannerSizeForScene(Sender, const std::string& scene,
                                                const std::string& adId, platform::Size size) {
  logAd("[AppController] didChangeBannerSizeForScene scene=%@ adId=%@ size=%@", scene, adId,
        sizeText(size));
}

// App-open (splash) ad.

void AppController::didShowSplashAdForScene(Sender, const std::string& scene,
                                            const std::string& adId) {
  logAd("[AppController] didShowSplashAdForScene scene=%@ adId=%@", scene, adId);
}

// The click flag is only logged; a splash close sends no message whether it is true or false.
void AppController::didCloseSplashAdForScene(Sender, const std::string& scene,
                                             const std::string& adId, bool isUserClicked) {
  logAd("[AppController] didCloseSplashAdForScene scene=%@ adId=%@ clicked=%@", scene, adId,
        isUserClicked);
}

void AppController::didFailToShowSplashAdForScene(Sender, const std::string& scene,
                                                  const Error& error) {
  logAd("[AppController] didFailToShowSplashAdForScene scene=%@ error=%@", scene,
        error.localizedDescription());
}

// Native ad by scene.

void AppController::didLoadNativeForScene(Sender, const std::string& scene,
                                          const std::string& adId) {
  logAd("[AppController] didLoadNativeForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didFailToLoadNativeForScene(Sender, const std::string& scene,
                                                const Error& error) {
  logAd("[AppController] didFailToLoadNativeForScene scene=%@ error=%@", scene,
        error.localizedDescription());
}

void AppController::willShowNativeForScene(Sender, const std::string& scene,
                                           const std::string& adId) {
  logAd("[AppController] willShowNativeForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didShowNativeForScene(Sender, const std::string& scene,
                                          const std::string& adId) {
  logAd("[AppController] didShowNativeForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didFailToShowNativeForScene(Sender, const std::string& scene,
                                                const Error& error) {
  logAd("[AppController] didFailToShowNativeForScene scene=%@ error=%@", scene,
        error.localizedDescription());
}

void AppController::didClickNativeForScene(Sender, const std::string& scene,
                                           const std::string& adId) {
  logAd("[AppController] didClickNativeForScene scene=%@ adId=%@", scene, adId);
}

void AppController::didHideNativeForScene(Sender, const std::string& scene,
                                          const std::string& adId) {
  logAd("[AppController] didHideNativeForScene scene=%@ adId=%@", scene, adId);
}

// Native ad by position.

void AppController::onNativeShow(const std::string& scene, uint64_t position) {
  // The cast makes the argument's type agree with "%lu": a uint64_t is unsigned long on some
  // platforms and unsigned long long on others.
  logAd("[AppController] onNativeShow scene=%@ position=%lu", scene,
        static_cast<unsigned long>(position));
}

void AppController::onNativeShowFail(const std::string& scene, uint64_t position,
                                     const Error& error) {
  logAd("[AppController] onNativeShowFail scene=%@ position=%lu error=%@", scene,
        static_cast<unsigned long>(position), error.localizedDescription());
}

void AppController::onNativeRemoved(const std::string& scene) {
  logAd("[AppController] onNativeRemoved scene=%@", scene);
}

void AppController::onNativeClick(const std::string& scene) {
  logAd("[AppController] onNativeClick scene=%@", scene);
}

// Consent.

void AppController::ovComplianceManagerDidStartComplianceCheck(Sender) {
  logAd("[AppController] compliance check started");
}

// The result is left unnamed because nothing of it is logged or kept; the line records just that
// the check came to an end.
void AppController::didCompleteComplianceCheck(Sender, std::shared_ptr<const OVComplianceResult>) {
  logAd("[AppController] compliance check completed");
}

// The one callback here whose error may be missing, hence errorText instead of a direct call.
void AppController::didFailComplianceCheck(Sender, const std::optional<Error>& error) {
  logAd("[AppController] compliance check failed: %@", errorText(error));
}

void AppController::ovComplianceManagerWillRequestATTPermission(Sender) {
  logAd("[AppController] will request the tracking permission");
}

void AppController::didUpdateATTStatus(Sender, int64_t status) {
  // The status is logged as the raw number, cast to suit "%ld", and is not passed on to the
  // script.
  logAd("[AppController] tracking permission status: %ld", static_cast<long>(status));
}

void AppController::ovComplianceManagerWillShowGDPRConsent(Sender) {
  logAd("[AppController] will show the GDPR consent");
}

void AppController::didUpdateGDPRConsent(Sender, bool consented, const std::string&) {
  // The consent string stays out of the log.
  logAd("[AppController] GDPR consent updated: %@", consented);
}

void AppController::ovComplianceManagerWillShowCCPAPrivacyForm(Sender) {
  logAd("[AppController] will show the CCPA privacy form");
}

void AppController::didUpdateCCPAOptOut(Sender, bool optOut) {
  logAd("[AppController] CCPA opt-out updated: %@", optOut);
}

// Facebook.

void AppController::ovFacebookLoginSuccess(const Json&) {
  // The login data is dropped on purpose of the signature: the parameter has no name, and the line
  // tells of success without any account details.
  logAd("[AppController] Facebook login succeeded");
}

void AppController::ovFacebookLoginError(const Error& error) {
  logAd("[AppController] Facebook login failed: %@", error.localizedDescription());
}

void AppController::ovFacebookLoginCancel() { logAd("[AppController] Facebook login cancelled"); }

void AppController::ovFacebookShareComplete(bool success, const std::string& message) {
  logAd("[AppController] Facebook share complete: %@ %@", success, message);
}

void AppController::ovFacebookUserInfoSuccess(const Json&) {
  // As with the login, the received data itself is not written to the log.
  logAd("[AppController] Facebook user information received");
}

void AppController::ovFacebookUserInfoError(const Error& error) {
  logAd("[AppController] Facebook user information failed: %@", error.localizedDescription());
}

// Purchases, restore and products.

void AppController::didBeginInAppPurchase(Sender, const std::string& productId) {
  KVLogUtils::info(KVLogTagIAP, "[AppController] didBeginInAppPurchase %@", productId);
}

// Product and transaction are joined with dashes: "gem.pack" and "1000001" give
// "iOSBuySendMsg-gem.pack-1000001". AppController::originalTransactionId later cuts such a text at
// its last dash, so a product id may contain dashes but a transaction id must not.
void AppController::didSuccessInAppPurchase(Sender, const std::string& productId,
                                            const std::string& transactionId) {
  senDcosJsString(format("iOSBuySendMsg-%@-%@", productId, transactionId));
  dismissPurchaseViewLater();
}

// The script learns of the failure but not of its cause or product: "iOSBuySendMsg-0" is the same
// for every failed purchase, and the details are in the log line.
void AppController::didFailInAppPurchase(Sender, const std::string& productId, const Error& error) {
  KVLogUtils::info(KVLogTagIAP, "[AppController] didFailInAppPurchase %@: %@", productId,
                   error.localizedDescription());
  senDcosJsString("iOSBuySendMsg-0");
  // Needed on failure as much as on success, or the progress view shown by launchInAppPurchase
  // would stay up.
  dismissPurchaseViewLater();
}

// A restore may begin without a particular product, and then the line ends in "nil".
void AppController::didBeginRestoreInAppPurchase(Sender, const std::string& productId) {
  KVLogUtils::info(KVLogTagIAP, "[AppController] didBeginRestoreInAppPurchase %@",
                   orNil(productId));
}

// A restored purchase uses the same message as a new one, so the script handles both by one path
// and cannot tell them apart by the text. What differs is the view: this call ends the restore
// view, not the purchase view.
void AppController::didSuccessRestoreInAppPurchase(Sender, const std::string& productId,
                                                   const std::string& transactionId) {
  senDcosJsString(format("iOSBuySendMsg-%@-%@", productId, transactionId));
  tellRestoreViewLater(true);
}

void AppController::didFailRestoreInAppPurchase(Sender, const std::string& productId,
                                                const Error& error) {
  KVLogUtils::info(KVLogTagIAP, "[AppController] didFailRestoreInAppPurchase %@: %@",
                   orNil(productId), error.localizedDescription());
  // The script gets no message about a failed restore; the restore view is the one told of it.
  tellRestoreViewLater(false);
}

void AppController::didReceiveProductList(Sender,
                                          const std::vector<platform::StoreProduct>& products) {
  // The whole list becomes one message. "gem" at 0.99 and "vip" at 4.99, both in USD, give
  // "gaiIOSProductList-gem:0.99:USD-vip:4.99:USD". An empty list still sends the bare prefix,
  // "gaiIOSProductList-", so the script gets an answer.
  senDcosJsString(productListMessage(products));
}

void AppController::didFailToReceiveProductList(Sender, const Error& error) {
  // Unlike an empty list, a failed request sends nothing, so the script cannot count on an answer
  // to each request.
  KVLogUtils::info(KVLogTagIAP, "[AppController] didFailToReceiveProductList: %@",
                   error.localizedDescription());
}

}  // namespace orvane::shell
