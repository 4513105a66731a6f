#pragma once

#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::levelplay {

// What LevelPlay is started with.
struct LPMInitRequest {
  std::string appKey;
};

class LPMInitRequestBuilder {
 public:
  explicit LPMInitRequestBuilder(std::string appKey);  // initWithAppKey:
  LPMInitRequest build() const;

 private:
  std::string appKey_;
};

// What a successful start answers.
struct LPMConfiguration {
  std::string appKey;
  Json toDictionary() const { return {{"appKey", appKey}}; }
};

}  // namespace orvane::platform::vendors::levelplay
