// Operations whose full behaviour lands with their own areas. Each logs that it did nothing and
// answers the neutral value, so that callers build and run meanwhile. Remove an entry when its
// real definition lands.

#include <string>

#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

void notAvailable(const char* operation) {
  KVLogUtils::warning(KVLogTagAPI, "[OrvaneSDKPublic] %s: not available in this build", operation);
}

}  // namespace

// Login operations.
void OrvaneSDKPublic::startAppleSignInWithCompletion(AppleSignInCompletion completion) {
  notAvailable("startAppleSignInWithCompletion:");
  if (completion) completion(false, Json::object());
}
void OrvaneSDKPublic::setLoginDialogLanguageType(int64_t /*type*/) {
  notAvailable("setLoginDialogLanguageType:");
}
int64_t OrvaneSDKPublic::getLoginStateCode() const { return -1; }
void OrvaneSDKPublic::logout() { notAvailable("logout"); }

// Analytics.
void OrvaneSDKPublic::thinkingSetSuperPropertiesJsonStr(const Json& /*properties*/) {
  notAvailable("thinkingSetSuperPropertiesJsonStr:");
}
void OrvaneSDKPublic::thinkingTrackEventWithKey(const std::string& /*key*/,
                                                const Json& /*properties*/) {
  notAvailable("thinkingTrackEventWithKey:jsonStr:");
}
void OrvaneSDKPublic::thinkingTrackUserPropertiesJsonStr(const Json& /*properties*/) {
  notAvailable("thinkingTrackUserPropertiesJsonStr:");
}
void OrvaneSDKPublic::thinkingUser_setOnceWithKey(const std::string& /*key*/,
                                                  const std::string& /*value*/) {
  notAvailable("thinkingUser_setOnceWithKey:value:");
}

// Device, network, vibration and store utilities.
void OrvaneSDKPublic::requestAppStoreReview() { notAvailable("requestAppStoreReview"); }
void OrvaneSDKPublic::openGameAppStore() { notAvailable("openGameAppStore"); }
bool OrvaneSDKPublic::copyTextToClipboardWithText(const std::string& /*text*/) { return false; }
std::string OrvaneSDKPublic::fetchIPGeo() { return ""; }
void OrvaneSDKPublic::vibrateWithType(int64_t /*type*/) { notAvailable("vibrateWithType:"); }

}  // namespace orvane
