/*
 * Plain value records passed around by the ad code: a request, the answer to it and the SDK's
 * state. Setters take their argument by value and move it in, and store it without checks or
 * effects on other fields. Getters of strings, vectors and optionals return references into the
 * record, so they are valid only while it lives and show a later set. None of the records has a
 * lock.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// The consent state lives with the account area; the status only carries it.
struct OVComplianceStatus;

// One ad request: the format number, the unit and its optional extras.
class OVAdRequest {
 public:
  // The format number is stored as given; no range is checked here.
  OVAdRequest(uint64_t adType, std::string adUnitId)
      : adType_(adType), adUnitId_(std::move(adUnitId)) {}

  uint64_t adType() const { return adType_; }
  void setAdType(uint64_t v) { adType_ = v; }
  const std::string& adUnitId() const { return adUnitId_; }
  void setAdUnitId(std::string v) { adUnitId_ = std::move(v); }
  const std::optional<std::string>& placement() const { return placement_; }
  void setPlacement(std::optional<std::string> v) { placement_ = std::move(v); }
  // No value means that no extras were set, which differs from an empty Json object.
  const std::optional<Json>& extraParameters() const { return extraParameters_; }
  void setExtraParameters(std::optional<Json> v) { extraParameters_ = std::move(v); }
  bool testMode() const { return testMode_; }
  void setTestMode(bool v) { testMode_ = v; }

 private:
  uint64_t adType_;
  std::string adUnitId_;
  std::optional<std::string> placement_;
  std::optional<Json> extraParameters_;
  bool testMode_ = false;
};

// What a mediation service answered for one unit.
class OVAdResponse {
 public:
  OVAdResponse(std::string platform, std::string adUnitId)
      : platform_(std::move(platform)), adUnitId_(std::move(adUnitId)) {}

  const std::string& platform() const { return platform_; }
  void setPlatform(std::string v) { platform_ = std::move(v); }
  const std::string& adUnitId() const { return adUnitId_; }
  void setAdUnitId(std::string v) { adUnitId_ = std::move(v); }
  double eCPM() const { return eCPM_; }
  void setECPM(double v) { eCPM_ = v; }
  bool success() const { return success_; }
  // Independent of the error: setting one does not change the other, so whoever fills the record
  // must keep the two consistent.
  void setSuccess(bool v) { success_ = v; }
  const std::optional<Error>& error() const { return error_; }
  void setError(std::optional<Error> v) { error_ = std::move(v); }
  const std::optional<Json>& adData() const { return adData_; }
  void setAdData(std::optional<Json> v) { adData_ = std::move(v); }
  double responseTime() const { return responseTime_; }
  void setResponseTime(double v) { responseTime_ = v; }

 private:
  std::string platform_;
  std::string adUnitId_;
  double eCPM_ = 0;
  bool success_ = false;
  std::optional<Error> error_;
  std::optional<Json> adData_;
  double responseTime_ = 0;
};

// The SDK's state as one record.
class OVSDKStatus {
 public:
  OVSDKStatus() = default;

  bool isInitialized() const { return isInitialized_; }
  void setIsInitialized(bool v) { isInitialized_ = v; }
  const std::vector<std::string>& enabledPlatforms() const { return enabledPlatforms_; }
  void setEnabledPlatforms(std::vector<std::string> v) { enabledPlatforms_ = std::move(v); }
  const std::string& version() const { return version_; }
  void setVersion(std::string v) { version_ = std::move(v); }
  // Null until a state is set. Copies of the status share the same consent object, so a change
  // made through one is seen through the others.
  const std::shared_ptr<OVComplianceStatus>& complianceStatus() const { return complianceStatus_; }
  void setComplianceStatus(std::shared_ptr<OVComplianceStatus> v) {
    complianceStatus_ = std::move(v);
  }

 private:
  bool isInitialized_ = false;
  std::vector<std::string> enabledPlatforms_;
  std::string version_ = "1.0.0";
  // A shared pointer can be held with the type only declared; code that creates or reads the
  // object needs the full definition.
  std::shared_ptr<OVComplianceStatus> complianceStatus_;
};

}  // namespace orvane
