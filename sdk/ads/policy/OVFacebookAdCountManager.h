#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"

namespace orvane {

// Counts, per ad manager and per calendar day, the displays and clicks of ads served by the
// Facebook network, and logs a warning when the day's click rate reaches the Facebook control
// threshold of the start-up switches. Counting and logging only. The counters live in the
// user-defaults store ("<manager>_FB_ShowCount", "<manager>_FB_ClickCount",
// "<manager>_FB_LastUpdateDate"); every read, write and daily check runs on the serial queue
// "com.orvanesdk.facebook.count". The entry may be called from any thread but that queue.
class OVFacebookAdCountManager : public std::enable_shared_from_this<OVFacebookAdCountManager>,
                                 public platform::SharedInstance<OVFacebookAdCountManager> {
 public:
  explicit OVFacebookAdCountManager(Key);
  static OVFacebookAdCountManager& sharedManager() { return ref(); }

  // handleFacebookAdControlWithAdNetwork:eventType:managerType: — event "display" or "click".
  void handleFacebookAdControlWithAdNetwork(const std::optional<std::string>& adNetwork,
                                            const std::string& eventType,
                                            const std::string& managerType);

  static bool isFacebookAdNetwork(const std::optional<std::string>& name);  // isFacebookAdNetwork:

  int64_t getFacebookShowCountForManager(const std::string& manager);
  int64_t getFacebookClickCountForManager(const std::string& manager);
  void incrementFacebookShowCountForManager(const std::string& manager);
  void incrementFacebookClickCountForManager(const std::string& manager);
  void checkAndResetDailyFacebookCountsForManager(const std::string& manager);

  static std::string showCountKeyForManager(const std::string& manager);
  static std::string clickCountKeyForManager(const std::string& manager);
  static std::string lastUpdateDateKeyForManager(const std::string& manager);
  static std::string getTodayDateString();

  const platform::dispatch::Queue& facebookCountQueue() const { return facebookCountQueue_; }
  // Copies of the mirrors (read on the queue).
  Json showCountCache();
  Json clickCountCache();

 private:
  void increment(const std::string& key, Json& cache, const std::string& manager);

  const platform::dispatch::Queue facebookCountQueue_;
  Json showCountCache_ = Json::object();   // on the queue
  Json clickCountCache_ = Json::object();  // on the queue
};

}  // namespace orvane
