#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/SharedInstance.h"

namespace orvane {

// Settings of the API server client. One shared record, written at start-up and read by every
// request from any thread: each field is behind the record's lock, and values() gives all of
// them at once so that one request never mixes two configurations.
class LXHTTPServiceConfig : public std::enable_shared_from_this<LXHTTPServiceConfig>,
                            public platform::SharedInstance<LXHTTPServiceConfig> {
 public:
  enum : int64_t { kEnvironmentProduction = 0, kEnvironmentTest = 1 };

  struct Values {
    int64_t environment = kEnvironmentProduction;
    std::string productionBaseURL;
    std::string testBaseURL;
    std::string signKey;
    bool enableSignature = true;
    std::string gameVersion = "1.0.0";
    std::string sdkVersion = "1.0.0";
    std::string timezone = "Asia/Shanghai";
    double timeoutInterval = 30;
    bool enableLogging = true;
    int64_t maxRetryCount = 3;
  };

  explicit LXHTTPServiceConfig(Key);
  static LXHTTPServiceConfig& sharedConfig();

  Values values() const;

  // Each argument that is given replaces its field.
  // configureWithProductionURL:testURL:signKey:gameVersion:sdkVersion:
  void configureWithProductionURL(const std::optional<std::string>& productionURL,
                                  const std::optional<std::string>& testURL,
                                  const std::optional<std::string>& signKey,
                                  const std::optional<std::string>& gameVersion,
                                  const std::optional<std::string>& sdkVersion);
  void switchToProduction();
  void switchToTest();
  // The test URL in the test environment, else the production URL.
  std::string currentBaseURL() const;
  // "生产环境", "测试环境" or "未知环境".
  std::string currentEnvironmentDescription() const;

  int64_t environment() const;
  void setEnvironment(int64_t environment);
  std::string productionBaseURL() const;
  void setProductionBaseURL(const std::string& url);
  std::string testBaseURL() const;
  void setTestBaseURL(const std::string& url);
  std::string signKey() const;
  void setSignKey(const std::string& key);
  bool enableSignature() const;
  void setEnableSignature(bool enable);
  std::string gameVersion() const;
  void setGameVersion(const std::string& version);
  std::string sdkVersion() const;
  void setSdkVersion(const std::string& version);
  std::string timezone() const;
  void setTimezone(const std::string& timezone);
  double timeoutInterval() const;
  void setTimeoutInterval(double seconds);
  bool enableLogging() const;
  void setEnableLogging(bool enable);
  int64_t maxRetryCount() const;
  void setMaxRetryCount(int64_t count);

  static std::string currentBaseURL(const Values& values);
  static std::string environmentDescription(int64_t environment);

 private:
  void switchTo(int64_t environment, const char* line);
  template <class Read>
  auto read(Read read) const {
    std::lock_guard lock(mutex_);
    return read(values_);
  }
  template <class Write>
  void write(Write write) {
    std::lock_guard lock(mutex_);
    write(values_);
  }

  mutable std::mutex mutex_;
  Values values_;
};

}  // namespace orvane
