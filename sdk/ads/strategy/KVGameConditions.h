#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The conditions of one game strategy (its "conditions" object), read like the ad form's
// conditions: the three named members are read out, every other member stays in
// additionalConditions as the server sent it, except "install_day", which always holds a number.
struct KVGameConditions {
  std::optional<Json> cur_level;       // a number
  std::optional<Json> level_interval;  // a number
  std::optional<Json> ad_mob_first;    // a number or boolean
  // An object with the other members; none when there are none.
  std::optional<Json> additionalConditions;

  // None unless `dictionary` is an object.
  static std::optional<KVGameConditions> conditionsFromDictionary(
      const Json& dictionary);  // conditionsFromDictionary:

  // "<KVGameConditions: cur_level=…, level_interval=…, ad_mob_first=…, additionalConditions=…>"
  std::string description() const;
};

// What a game strategy tells the game to do (its "actions" object): a level combination, and
// every other member as the server sent it.
struct KVGameActions {
  std::optional<Json> level_combine;      // as received, e.g. "1-5"
  std::optional<Json> additionalActions;  // an object; none when there are no other members

  // None unless `dictionary` is an object.
  static std::optional<KVGameActions> actionsFromDictionary(
      const Json& dictionary);  // actionsFromDictionary:

  // "<KVGameActions: level_combine=…, additionalActions=…>"
  std::string description() const;
};

}  // namespace orvane
