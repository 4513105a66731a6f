#include "tools/devserver/DevServerSeed.h"

#include <fstream>
#include <sstream>

#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"

namespace orvane::devserver {

namespace {

Json scene(const std::string& name, const std::string& description, const Json& condition) {
  return {{"scene_name", name},
          {"scene_desc", description},
          {"country", "ALL"},
          {"user_type", 0},
          {"strategy", Json::array({{{"rate", 100},
                                     {"strategy_id", name + "-1"},
                                     {"ad_status", 1},
                                     {"ad_cond", condition}}})}};
}

// The start-up switches of a demo: MAX, logging and tracking on, the login enabled.
Json defaultAdStrategy() {
  return Json::array({
      scene("SCENE_SDK_CONFIG", "start-up switches",
            {{"sdk_config_sdk_type", "MAX"},
             {"sdk_config_log", "1"},
             {"sdk_config_ad_track", "1"},
             {"sdk_config_ad_load_track", "1"},
             {"sdk_config_login_enabled", "1"},
             {"sdk_config_fb_ctl", "0;2;100"}}),
      scene("SCENE_INTER_LEVEL_WIN", "interstitial after a won level",
            {{"cur_level", 0}, {"level_interval", 0}, {"ad_daily_limit", 100}}),
      scene("SCENE_INTER_LEVEL_FAIL", "interstitial after a lost level",
            {{"cur_level", 0}, {"level_interval", 0}, {"ad_daily_limit", 100}}),
      scene("SCENE_BANNER_LEVEL_ENTER", "banner in a level", {{"cur_level", 0}}),
  });
}

Json defaultGameStrategy() {
  return Json::array({{{"scene_name", "SCENE_GAME_LEVEL"},
                       {"scene_desc", "level order"},
                       {"country", Json::array({"ALL"})},
                       {"user_type", 0},
                       {"channels", Json::array()},
                       {"strategy", Json::array({{{"rate", 100},
                                                  {"strategy_id", "game-level-1"},
                                                  {"conditions", {{"cur_level", 1}}},
                                                  {"actions", {{"level_combine", "1-5"}}}}})}}});
}

bool isArrayOfObjects(const Json& value) {
  if (!value.is_array()) return false;
  for (const auto& element : value) {
    if (!element.is_object()) return false;
  }
  return true;
}

// A scripted login answer: an integer "code", a string "message" and an object "data", the last
// two optional.
bool isLoginAnswer(const Json& answer) {
  if (!answer.is_object()) return false;
  const Json* code = jsonMember(answer, "code");
  if (!code || !code->is_number_integer()) return false;
  const Json* message = jsonMember(answer, "message");
  if (message && !message->is_string()) return false;
  const Json* data = jsonMember(answer, "data");
  return !data || data->is_object();
}

struct Member {
  const char* name;
  Json DevServerSeed::*field;
  bool (*valid)(const Json&);
  const char* shape;
};

const Member kMembers[] = {
    {"adStrategy", &DevServerSeed::adStrategy, isArrayOfObjects, "an array of scene objects"},
    {"gameStrategy", &DevServerSeed::gameStrategy, isArrayOfObjects, "an array of scene objects"},
    {"eventConfig", &DevServerSeed::eventConfig, [](const Json& v) { return v.is_object(); },
     "an object"},
    // Handed out as they are, so that a client's handling of a bad entry can be seen too.
    {"unacknowledgedOrders", &DevServerSeed::unacknowledgedOrders,
     [](const Json& v) { return v.is_array(); }, "an array"},
    {"loginAnswers", &DevServerSeed::loginAnswers,
     [](const Json& v) {
       if (!v.is_array()) return false;
       for (const auto& answer : v) {
         if (!isLoginAnswer(answer)) return false;
       }
       return true;
     },
     "an array of objects with an integer \"code\", a string \"message\" and an object \"data\""},
    {"geo", &DevServerSeed::geo, [](const Json& v) { return v.is_object(); }, "an object"},
};

}  // namespace

DevServerSeed DevServerSeed::defaults() {
  DevServerSeed seed;
  seed.adStrategy = defaultAdStrategy();
  seed.gameStrategy = defaultGameStrategy();
  seed.eventConfig = {
      {"immediateEventNames", Json::array({"sdk_init"})}, {"periodSeconds", 2}, {"batchSize", 10}};
  // One order to deliver again, and one without its transaction id, which a client skips.
  seed.unacknowledgedOrders =
      Json::array({{{"original_transaction_id", "1000000000000042"},
                    {"w_product_name", "com.orvane.demo.noads"},
                    {"product_id", "com.orvane.demo.noads"}},
                   {{"original_transaction_id", ""}, {"w_product_name", "com.orvane.demo.gems"}}});
  seed.loginAnswers = Json::array();
  seed.geo = {{"global", "Global"},       {"nation", "United States"},
              {"province", "California"}, {"city", "Mountain View"},
              {"district", ""},           {"nation_name_en_abbr", "US"}};
  return seed;
}

std::optional<DevServerSeed> DevServerSeed::fromJson(const Json& document, std::string& error) {
  if (!document.is_object()) {
    error = "the state is not a JSON object";
    return std::nullopt;
  }
  DevServerSeed seed = defaults();
  for (const auto& [name, value] : document.items()) {
    const Member* member = nullptr;
    for (const Member& candidate : kMembers) {
      if (name == candidate.name) member = &candidate;
    }
    if (!member) {
      error = "unknown member \"" + name +
              "\" (known: adStrategy, gameStrategy, eventConfig, unacknowledgedOrders, "
              "loginAnswers, geo)";
      return std::nullopt;
    }
    if (!member->valid(value)) {
      error = "\"" + name + "\" must be " + member->shape;
      return std::nullopt;
    }
    seed.*member->field = value;
  }
  return seed;
}

std::optional<DevServerSeed> DevServerSeed::fromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  bool tooDeep = false;
  const Json document = parseOutsideJson(text.str(), &tooDeep);
  if (document.is_discarded()) {
    error = path + (tooDeep ? " nests too deep" : " is not JSON");
    return std::nullopt;
  }
  auto seed = fromJson(document, error);
  if (!seed) error = path + ": " + error;
  return seed;
}

}  // namespace orvane::devserver
