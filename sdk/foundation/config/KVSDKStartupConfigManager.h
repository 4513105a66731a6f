#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"

namespace orvane {

// The server-driven start-up switches, kept in the standard user-defaults store under
// "KVSDKConfig_" keys so that the last answer holds from the next launch on. Each switch is
// normalised when it is applied and read back with its default.
//
// Every store operation runs on the serial queue "com.orvanesdk.config": writes are queued, reads
// wait for the queue, so a read sees every write applied before it. The values live only in the
// user-defaults store; nothing is cached here.
class KVSDKStartupConfigManager : public std::enable_shared_from_this<KVSDKStartupConfigManager>,
                                  public platform::SharedInstance<KVSDKStartupConfigManager> {
 public:
  explicit KVSDKStartupConfigManager(Key);
  static KVSDKStartupConfigManager& sharedManager();
  // Writes the defaults once per installation.
  void didCreate();

  // Stores every switch of `config`, each field that is none as its default; no record applies
  // the defaults.
  void applySDKStartupConfig(
      const std::optional<KVSDKStartupConfig>& config);  // applySDKStartupConfig:
  void applyDefaultSDKStartupConfig();

  bool isLogEnabled() const;
  int64_t getNewUserDay() const;
  bool isUserSwitchEnabled() const;
  bool isUSPrivacyEnabled() const;
  std::optional<std::string> getAdjustEventConfiguration() const;
  std::string getSDKTypeConfiguration() const;
  bool isAdTrackEnabled() const;
  bool isAdLoadTrackEnabled() const;
  std::string getFacebookControlConfiguration() const;
  std::optional<std::string> getFacebookLevelEventConfiguration() const;
  std::optional<std::string> getFirebaseEventConfiguration() const;
  // Within [3, 10]; anything else stored reads as 5.
  double getISMAXAttributionGateSeconds() const;
  std::optional<std::string> getInterstitialGlobalCooldownControl() const;  // "flag;seconds"
  bool isInterstitialGlobalCooldownEnabled() const;                         // flag 1
  bool isInterstitialGloballyDisabled() const;                              // flag 0
  double getInterstitialGlobalCooldownSeconds() const;
  std::optional<std::string> getVersionTipConfiguration() const;  // "switch,message"
  bool isVersionTipEnabled() const;
  std::optional<std::string> getVersionTipMessage() const;
  bool isLoginEnabled() const;

  // Every default except the login switch.
  void resetToDefaultConfiguration();
  // Removes every key, the first-launch mark included.
  void clearConfigurationCache();

  // Normalisers of the two switches whose server form varies most.
  // Seconds from a number, a numeric text, or an object holding one under "startup", "default",
  // "seconds", "timeout" or "value" (first present wins); none otherwise.
  static std::optional<double> attributionGateSeconds(const Json& value);
  // "flag;seconds" from a number, a text, an array [flag, seconds] or [seconds], or an object.
  static std::optional<std::string> normalizedInterstitialCooldown(const Json& value);

 private:
  void write(std::string_view key, std::optional<Json> value) const;
  std::optional<Json> read(std::string_view key) const;
  bool readBool(std::string_view key, bool defaultValue) const;
  std::optional<std::string> readString(std::string_view key) const;

  void applyConfig(const KVSDKStartupConfig& config);
  void applyEventMapping(std::string_view key, const std::optional<Json>& value,
                         const char* name) const;
  void applyText(std::string_view key, const std::optional<Json>& value, const char* name) const;

  platform::dispatch::Queue queue_;
};

}  // namespace orvane
