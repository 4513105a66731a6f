#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/URL.h"
#include "platform/ui/ImageView.h"
#include "platform/vendors/facebook/FacebookLoginManager.h"
#include "platform/vendors/facebook/FacebookShareDialog.h"
#include "sdk/foundation/util/OVFacebookRecords.h"

namespace orvane {

// The SDK's one door to Facebook: the SDK's start and open-URL hand-off, login and logout, the
// signed-in user's profile from the Graph API, link and photo share dialogs with their analytics,
// and level-value app events from a server-configured mapping. Outcomes never go straight back
// to a caller: they go to the facade's lifecycle manager ("OVLifecycleManager", by name), which
// hands them to the Facebook delegates. It keeps slot 0 of the account cache (OVSUCache) up to
// date with the SDK's token and profile, and the audience network's advertiser-tracking flag with
// the player's tracking permission.
//
// Callers and the Facebook SDK call in on the main thread in practice; the manager's own state is
// behind a mutex, so a call from elsewhere is safe too. The access token is never logged, and an
// opened URL only by its scheme and host.
class OVFacebookManager : public std::enable_shared_from_this<OVFacebookManager>,
                          public platform::SharedInstance<OVFacebookManager>,
                          public platform::vendors::facebook::FacebookSharingDelegate {
 public:
  using ShareCallback = std::function<void(const std::optional<OVFacebookShareResult>& result,
                                           const std::optional<Error>& error)>;
  using SharingContent = platform::vendors::facebook::FacebookSharingContent;
  using LoginResult = platform::vendors::facebook::FacebookLoginManagerLoginResult;

  static constexpr const char* kLifecycleManagerClass = "OVLifecycleManager";

  explicit OVFacebookManager(Key);
  ~OVFacebookManager() override;
  static OVFacebookManager& sharedManager() { return ref(); }
  // Observes the token, profile and tracking-permission notifications.
  void didCreate();

  // Class operations.
  // Starts the SDK; its answer. initializeWithApplication:launchOptions:
  static bool initializeWithApplication(const Json& launchOptions);
  // The SDK's answer. handleOpenURL:url:options: (the shared application is implied)
  static bool handleOpenURL(const platform::URL& url, const Json& options);
  static void login();
  static void logout();
  static bool isLoggedIn();
  static std::optional<std::string> currentAccessToken();
  static void getUserInfo();
  static std::optional<OVFacebookUserInfo> getCachedUserInfo();
  // shareWithTitle:url:description:
  static void shareWithTitle(const std::optional<std::string>& title,
                             const std::optional<std::string>& url,
                             const std::optional<std::string>& description);
  static void shareImage(const std::optional<platform::ui::Image>& image);  // shareImage:
  // A value that is not text counts as "". updateConfiguredLevelValueEvents:
  static void updateConfiguredLevelValueEvents(const Json& text);
  static bool trackConfiguredLevelWinEvent(int64_t level);  // trackConfiguredLevelWinEvent:

  // Instance operations behind them.
  void fetchUserInfo();
  void shareContentWithTitle(const std::optional<std::string>& title,
                             const std::optional<std::string>& url,
                             const std::optional<std::string>& description);
  void shareImageContent(const std::optional<platform::ui::Image>& image);
  void showShareDialogWithContent(const std::optional<SharingContent>& content);
  void updateConfiguredLevelValueEventsInternal(const Json& text);
  bool trackConfiguredLevelWinEventInternal(int64_t level);

  // Called at most once per finished share, then cleared; nothing in the SDK sets it.
  void setShareCallback(ShareCallback callback);
  std::map<std::string, double> configuredLevelValueMap() const;
  std::string configuredLevelConfigRaw() const;

  // Older entry points that nothing in the SDK calls.
  void newLogin();
  void FBLoginCompleWithResult(const std::optional<LoginResult>& result,
                               const std::optional<Error>& error);
  void FBLogOut();
  void sysShareFunctionWithTitle(const std::optional<std::string>& title,
                                 const std::optional<std::string>& url);
  void FBShareWithTitle(const std::string&, const std::string&, const std::string&) {}
  void autoLoginWithToken(const std::string&) {}
  void getUserInfoWithResult(const Json&) {}

  // The Facebook SDK's share outcomes.
  void sharerDidCompleteWithResults(platform::vendors::facebook::FacebookShareDialog& sharer,
                                    const Json& results) override;
  void sharerDidFailWithError(platform::vendors::facebook::FacebookShareDialog& sharer,
                              const Error& error) override;
  void sharerDidCancel(platform::vendors::facebook::FacebookShareDialog& sharer) override;

 private:
  // The login dialog's outcome.
  void handleLoginResult(const std::optional<LoginResult>& result,
                         const std::optional<Error>& error);
  void profileAnswered(const Json& result, const std::optional<Error>& error);
  void accessTokenChanged(const platform::Notification& notification);  // _accessTokenChanged:
  void updateContent(const platform::Notification& notification);       // _updateContent:
  void labelDisplayWithProfile(const Json& profile);                    // labelDisplayWithProfile:
  // Takes the callback out, so that it runs once.
  ShareCallback takeShareCallback();

  platform::vendors::facebook::FacebookLoginManager loginManager_;

  mutable std::mutex mutex_;
  std::optional<OVFacebookUserInfo> cachedUserInfo_;
  ShareCallback shareCallback_;
  std::map<std::string, double> configuredLevelValueMap_;
  std::string configuredLevelConfigRaw_;
};

// Whether the audience network may track: only with the player's permission.
bool OVFacebookAdvertiserTrackingAllowed();

}  // namespace orvane
