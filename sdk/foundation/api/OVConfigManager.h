#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Timer.h"
#include "sdk/foundation/config/OVAdConfig.h"
#include "sdk/foundation/net/KVNetworkResponse.h"

namespace orvane {

// Told nothing yet: the manager only keeps it.
class OVConfigDelegate {
 public:
  virtual ~OVConfigDelegate() = default;
};

// The local ad configuration: one OVAdConfig given by the host, refreshed from a remote JSON
// document (remote values merged over the local ones), optionally on a timer, answering placement
// and ad-unit look-ups. The record, the URL and the initialisation live on the serial queue
// "com.orvane.config.queue"; look-ups hop onto it synchronously, so they must not be called from
// it. Completions run on the main queue; the refresh timer lives there too.
//
// The manager keeps its own copy of the record: a merge changes what getCurrentConfig() answers,
// never a record the host still holds.
class OVConfigManager : public std::enable_shared_from_this<OVConfigManager>,
                        public platform::SharedInstance<OVConfigManager> {
 public:
  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;

  static constexpr const char* kErrorDomain = "OVConfigManager";
  static constexpr int64_t kErrorURLNotSet = 1001;
  static constexpr int64_t kErrorInvalidFormat = 1002;
  static constexpr int64_t kErrorNotDictionary = 2001;
  static constexpr int64_t kErrorMissingKey = 2002;

  explicit OVConfigManager(Key);
  ~OVConfigManager();
  static OVConfigManager& sharedManager() { return ref(); }

  // Takes the record and fetches the remote document; the completion says YES once the fetch
  // has answered, with or without remote data. A call while initialising or initialised keeps
  // the first record and answers YES.
  void initializeWithConfig(OVAdConfig config,
                            Completion completion = {});  // initializeWithConfig:completion:
  bool isInitialized() const { return initialized_.load(); }

  std::weak_ptr<OVConfigDelegate> delegate() const;
  void setDelegate(std::weak_ptr<OVConfigDelegate> delegate);

  OVAdConfig getCurrentConfig() const;
  Json remoteConfigData() const;  // the last accepted document; an empty dictionary before

  std::optional<std::string> getAdUnitIdForPlacement(
      const std::optional<std::string>& placementId) const;  // getAdUnitIdForPlacement:
  // {"adUnitId", "placementId", "platformConfigs"} of a configured placement.
  std::optional<Json> getPlacementConfig(
      const std::optional<std::string>& placementId) const;  // getPlacementConfig:
  // The id itself when some placement is configured with it.
  std::optional<std::string> getAdUnitForId(
      const std::optional<std::string>& adUnitId) const;  // getAdUnitForId:

  std::optional<std::string> remoteConfigURL() const;
  void setRemoteConfigURL(std::optional<std::string> url);  // setRemoteConfigURL:

  // GET <url>?version=1.0 through the network utilities.
  void fetchRemoteConfig(Completion completion = {});  // fetchRemoteConfig:

  // Periodic refresh on the main queue; at most one timer. An interval that is not a positive
  // number starts none.
  void setAutoUpdateEnabled(bool enabled, double interval);  // setAutoUpdateEnabled:interval:
  void startAutoUpdateWithInterval(double interval);         // startAutoUpdateWithInterval:
  void stopAutoUpdate();
  void performAutoUpdate();

  // Checks that `config` is a dictionary holding every required key; the type and value rules
  // are published, not applied. The error is set only when `error` is given.
  bool validateConfig(const Json& config,
                      std::optional<Error>* error = nullptr) const;  // validateConfig:error:
  Json getConfigValidationRules() const;

  const platform::dispatch::Queue& configQueue() const { return configQueue_; }

 private:
  void fetchLocked(Completion completion);
  void handleRemoteConfigResponseLocked(const KVNetworkResponse& response, Completion completion);
  void mergeRemoteConfigWithLocalLocked(const Json& remote);
  static void complete(Completion completion, bool success, std::optional<Error> error);

  platform::dispatch::Queue configQueue_;
  std::atomic<bool> initialized_{false};

  // Guarded by configQueue_.
  bool initializing_ = false;
  OVAdConfig currentAdConfig_;
  Json remoteConfigData_ = Json::object();
  std::optional<std::string> remoteConfigURL_;
  std::weak_ptr<OVConfigDelegate> delegate_;

  // Main queue only.
  platform::dispatch::Timer refreshTimer_;
};

}  // namespace orvane
