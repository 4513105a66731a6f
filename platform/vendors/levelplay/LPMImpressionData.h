#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::levelplay {

// One paid impression as LevelPlay reports it; any field may be absent.
struct LPMImpressionData {
  std::optional<double> revenue;  // USD
  std::optional<std::string> mediationAdUnitId;
  std::optional<std::string> mediationAdUnitName;
  std::optional<std::string> adFormat;
  std::optional<std::string> adNetwork;
  std::optional<std::string> instanceName;
  std::optional<std::string> instanceId;
  std::optional<std::string> placement;
  std::optional<std::string> auctionId;
  std::optional<std::string> country;
  std::optional<std::string> precision;

  // The fields that are present, under their own names.
  Json toDictionary() const;
};

// LevelPlay's impression-data delegate: one call per paid impression, on a thread of LevelPlay's.
class LPMImpressionDataDelegate {
 public:
  virtual ~LPMImpressionDataDelegate() = default;
  virtual void impressionDataDidSucceed(const LPMImpressionData& /*impressionData*/) {}
};

}  // namespace orvane::platform::vendors::levelplay
