#pragma once

#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::adjust {

// What the service tells its delegate after it sent an event or a session. Texts may be empty;
// `jsonResponse` is the service's answer (a dictionary, empty when it had none).

struct AdjustEventSuccess {
  std::string message;
  std::string timestamp;
  std::string adid;
  std::string eventToken;
  std::string callbackId;
  Json jsonResponse = Json::object();

  Json toDictionary() const;
  std::string description() const;  // compact JSON of toDictionary()
};

struct AdjustEventFailure {
  std::string message;
  std::string timestamp;
  std::string adid;
  std::string eventToken;
  std::string callbackId;
  bool willRetry = false;
  Json jsonResponse = Json::object();

  Json toDictionary() const;
  std::string description() const;
};

struct AdjustSessionSuccess {
  std::string message;
  std::string timestamp;
  std::string adid;
  Json jsonResponse = Json::object();

  Json toDictionary() const;
  std::string description() const;
};

struct AdjustSessionFailure {
  std::string message;
  std::string timestamp;
  std::string adid;
  bool willRetry = false;
  Json jsonResponse = Json::object();

  Json toDictionary() const;
  std::string description() const;
};

}  // namespace orvane::platform::vendors::adjust
