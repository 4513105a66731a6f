/*
 * Turns the conditions and actions objects of a game strategy into records through the shared
 * parsing helpers, and prints them for logs.
 */
#include "sdk/ads/strategy/KVGameConditions.h"

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"

namespace orvane {

std::optional<KVGameConditions> KVGameConditions::conditionsFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  // Naming install_day has it turned into a number among the other members: "3" becomes 3 and null
  // becomes 0.
  return strategy_parsing::conditionsFromObject<KVGameConditions>(dictionary, {"install_day"});
}

std::string KVGameConditions::description() const {
  return format(
      "<KVGameConditions: cur_level=%@, level_interval=%@, ad_mob_first=%@, "
      "additionalConditions=%@>",
      cur_level, level_interval, ad_mob_first, additionalConditions);
}

std::optional<KVGameActions> KVGameActions::actionsFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVGameActions actions;
  actions.level_combine = strategy_parsing::receivedMember(dictionary, "level_combine");
  // The empty second list names no member to convert, so "2" stays text. The result is none when
  // level_combine was the only member.
  actions.additionalActions = strategy_parsing::otherMembers(dictionary, {"level_combine"}, {});
  return actions;
}

std::string KVGameActions::description() const {
  return format("<KVGameActions: level_combine=%@, additionalActions=%@>", level_combine,
                additionalActions);
}

}  // namespace orvane
