#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::devserver {

// What the local server starts with: the strategies it hands out, the batching configuration of
// the event server, the orders the payment API still waits to hear about, the answers the player
// login gives before it logs players in normally, and where the device's address lies. Read from
// a JSON file (`--state FILE`); members the file leaves out keep their built-in defaults.
struct DevServerSeed {
  Json adStrategy;            // the "data" array of the ad-strategy answer
  Json gameStrategy;          // the "data" array of the game-strategy answer
  Json eventConfig;           // the "reportConfig" object of the event-init answer
  Json unacknowledgedOrders;  // array of order objects ("original_transaction_id", …)
  Json loginAnswers;          // array of {"code", "message", "data"}: one per login, in order
  Json geo;                   // the "data" object of the IP-geography answer

  static DevServerSeed defaults();

  // The defaults with the members of `document` in their place. A document that is not an object,
  // an unknown member (a typo would otherwise pass unnoticed) or a member of the wrong shape gives
  // none and a text saying what is wrong.
  static std::optional<DevServerSeed> fromJson(const Json& document, std::string& error);
  // The same from a file; an unreadable file or text that is not JSON is an error too.
  static std::optional<DevServerSeed> fromFile(const std::string& path, std::string& error);
};

}  // namespace orvane::devserver
