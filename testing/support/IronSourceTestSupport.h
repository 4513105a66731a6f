#pragma once

// Test support of the IronSource start-up and its impressions: a facade found by name that scripts
// the network and records the events reported to it, a journal of the by-name calls the start-up
// makes, and the ad configuration of the tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"

namespace orvane::test {

// The facade as the ads area reaches it by name: network information and status changes as the
// test says, and every reported event. Safe from any thread.
class ScriptedNetworkFacade : public OrvaneSDKPublicByName {
 public:
  using Slice = OrvaneSDKPublicByName;
  static constexpr const char* kClassName = "OrvaneSDKPublic";

  struct Report {
    std::string name;
    Json parameters;
  };

  std::vector<std::string> selectors() const {
    return {"-getNetworkInfo",
            "-startNetworkMonitoringWithCallback:", "-reportEventWithName:parameters:"};
  }

  Json getNetworkInfo() const override {
    std::lock_guard lock(mutex_);
    return networkInfo_;
  }
  void startNetworkMonitoringWithCallback(NetworkStatusCallback callback) override {
    std::lock_guard lock(mutex_);
    callbacks_.push_back(std::move(callback));
  }
  void reportEventWithName(const std::string& name, const Json& parameters) override {
    std::lock_guard lock(mutex_);
    reports_.push_back({name, parameters});
  }

  void setNetworkInfo(Json info) {
    std::lock_guard lock(mutex_);
    networkInfo_ = std::move(info);
  }
  void setOnline(bool online) {
    setNetworkInfo(online ? Json{{"network_available", 1}, {"network_status", "ReachableViaWiFi"}}
                          : Json{{"network_available", 0}, {"network_status", "NotReachable"}});
  }
  // Every registered callback hears the status, on the main queue, as the facade calls them.
  void changeStatus(int64_t status) {
    std::vector<NetworkStatusCallback> callbacks;
    {
      std::lock_guard lock(mutex_);
      callbacks = callbacks_;
    }
    for (auto& callback : callbacks) {
      platform::dispatch::mainQueue().async([callback, status] { callback(status); });
    }
  }
  size_t monitorCount() const {
    std::lock_guard lock(mutex_);
    return callbacks_.size();
  }
  std::vector<Report> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  Json networkInfo_ = Json{{"network_available", 1}, {"network_status", "ReachableViaWiFi"}};
  std::vector<NetworkStatusCallback> callbacks_;
  std::vector<Report> reports_;
};

// Classes found by name whose operations only write "<class> <selector>" into one journal, in
// the order they are called. Safe from any thread.
class ByNameJournal {
 public:
  ByNameJournal() : lines_(std::make_shared<Lines>()) {}

  void answer(const std::string& className, const std::vector<std::string>& selectors) {
    platform::ClassRegistry::Entries entries;
    for (const auto& selector : selectors) {
      auto lines = lines_;
      const std::string line = className + " " + selector;
      entries[selector] = [lines, line](const std::vector<Json>&) {
        std::lock_guard lock(lines->mutex);
        lines->lines.push_back(line);
        return Json(true);
      };
    }
    platform::ClassRegistry::shared().registerClass(className, std::move(entries));
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(lines_->mutex);
    return lines_->lines;
  }

 private:
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Lines> lines_;
};

// The configuration of the IronSource tests: app keys, the three formats' two units, the SDK
// version and ThinkingData.
inline Json ironSourceDocument(const std::string& maxAppKey = "max-key") {
  Json ad{{"IS_AppKey", "is-key"},
          {"RewardIds",
           {{{"ad_type", "IS"},
             {"primaryad_unitID", "rv-1"},
             {"secondad_unitID", "rv-2"},
             {"is_low", false}}}},
          {"InterIds",
           {{{"ad_type", "IS"},
             {"primaryad_unitID", "inter-1"},
             {"secondad_unitID", "inter-2"},
             {"is_low", false}}}},
          {"BannerIds",
           {{{"ad_type", "IS"},
             {"primaryad_unitID", "banner-1"},
             {"secondad_unitID", "banner-2"},
             {"is_low", false}}}}};
  if (!maxAppKey.empty()) ad["Max_AppKey"] = maxAppKey;
  return {{"sdk_version", "3.1.4"},
          {"ta_config", {{"app_id", "ta-app-1"}, {"server_url", "https://ta.example.test"}}},
          {"ad_config", ad}};
}

}  // namespace orvane::test
