// The devserver's API server, player login, event server and geography endpoints, as the SDK's
// own clients meet them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Description.h"
#include "sdk/account/AccountClasses.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/ads/strategy/KVAdStrategyService.h"
#include "sdk/ads/strategy/KVGameStrategyService.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/events/KVEventReportService.h"
#include "sdk/analytics/push/KVFCMService.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/device/KVIPGeographicManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "testing/support/DevServerTestSupport.h"

namespace orvane {
namespace {

using devserver::DevServerSeed;

// What one call of a client gave its callbacks.
template <class Answer>
struct Outcome {
  // Both stay empty until a callback runs, so a call that never answers differs from one that
  // failed.
  std::optional<Answer> answer;
  std::optional<Error> error;
  bool done() const { return answer || error; }
};

// Each helper makes one client call, lets it finish and returns what the callbacks gave. The tests
// then compare that with the server's own view, from state() and the recorded requests.
class DevServerClientsTest : public test::DevServerTest {
 protected:
  Outcome<KVAdStrategyResponse> adStrategy() {
    Outcome<KVAdStrategyResponse> outcome;
    KVAdStrategyService::sharedService().getAdStrategyWithAppId(
        test::kDevAppId, "U-1", [&](const KVAdStrategyResponse& r) { outcome.answer = r; },
        [&](const Error& e) { outcome.error = e; });
    // The callbacks write into a local by reference, so the answer has to come before this helper
    // returns; the check after it reports a call that is still open.
    settle();
    EXPECT_TRUE(outcome.done());
    return outcome;
  }

  Outcome<KVLoginResponse> login(const std::shared_ptr<KVLoginRequest>& request) {
    // An answer is not necessarily a success: codes 1014 and 2001 arrive in `answer`, while 500
    // arrives in `error`.
    Outcome<KVLoginResponse> outcome;
    KVLoginService::sharedService().loginWithRequest(
        request, [&](const KVLoginResponse& r) { outcome.answer = r; },
        [&](const Error& e) { outcome.error = e; });
    settle();
    EXPECT_TRUE(outcome.done());
    return outcome;
  }

  static std::shared_ptr<KVLoginRequest> guestLogin(const std::string& device) {
    return KVLoginRequest::requestWithAppId(std::string(test::kDevAppId), device,
                                            std::string("US"));
  }

  static std::shared_ptr<KVLoginRequest> accountLogin(const std::string& device,
                                                      const std::string& openId) {
    // Filled field by field, with is_guest false and an open id. The server finds the player by
    // that open id, so the device may change between logins.
    auto request = std::make_shared<KVLoginRequest>();
    request->app_id = test::kDevAppId;
    request->is_guest = Json(false);
    request->device_uuid = device;
    request->ios_uuid = device;
    request->country_code = "";
    request->open_id = openId;
    return request;
  }

  static std::optional<KVEventAddRequest> batch(const std::vector<std::string>& names,
                                                const std::string& signKey = test::kDevSignKey) {
    KVEventAddRequest request;
    request.appName = "Orvane Demo";
    request.appId = test::kDevAppId;
    request.bundleId = "com.orvane.demo";
    request.uuid = "dev-player-1";
    // The times are in order and in milliseconds: installed at 600000, the events 500 ms later,
    // the batch sent 1000 ms after the install.
    request.installTime = 1767225600000;
    request.ts = 1767225601000;
    request.signKey = signKey;
    for (const auto& name : names) {
      // The player's uuid is set on the batch and not on the events; the server's state shows it
      // on each kept event.
      request.events.push_back(*KVEventPayload::payloadWithName(name, 1767225600500, {{"w_n", 1}}));
    }
    return request;
  }
};

std::vector<std::string> sceneNames(const KVAdStrategyResponse& response) {
  std::vector<std::string> names;
  // Dereferences scene_name, so it is meant for answers in which each scene has a name.
  for (const auto& scene : response.data) names.push_back(description(*scene.scene_name));
  return names;
}

TEST_F(DevServerClientsTest, TheAdStrategyOfTheSeedReachesTheStrategyService) {
  DevServerSeed seed = DevServerSeed::defaults();
  // The second scene has no strategies; it must still reach the client as a scene and not be
  // dropped.
  seed.adStrategy = Json::array(
      {{{"scene_name", "SCENE_INTER_LEVEL_WIN"},
        {"strategy", Json::array({{{"rate", 7}, {"strategy_id", "s-1"}, {"ad_status", 1}}})}},
       {{"scene_name", "SCENE_SDK_CONFIG"}, {"strategy", Json::array()}}});
  start(seed);
  const auto outcome = adStrategy();
  // Asserts before `answer` is dereferenced, and prints the client's error if there is one.
  ASSERT_TRUE(outcome.answer) << (outcome.error ? outcome.error->description() : "");
  EXPECT_EQ(outcome.answer->code, 200);
  EXPECT_EQ(sceneNames(*outcome.answer),
            (std::vector<std::string>{"SCENE_INTER_LEVEL_WIN", "SCENE_SDK_CONFIG"}));
  EXPECT_EQ(outcome.answer->data[0].strategy[0].rate, 7);

  // The other side of the exchange: the form as the server read it, with the "ver" that the signed
  // client added by itself.
  const Json seen = requestsTo("/api/qsdk/adStrategy");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["received"]["form"]["app_id"], test::kDevAppId);
  EXPECT_EQ(seen[0]["received"]["form"]["uuid"], "U-1");
  EXPECT_EQ(seen[0]["received"]["form"]["ver"], "2.4.1");
  // "none" means that the post carried no token. The later tests meet the other two kinds:
  // "player" for a token from a login, "other" for one that belongs to no player.
  EXPECT_EQ(seen[0]["received"]["tokenKind"], "none") << "no login yet";
}

TEST_F(DevServerClientsTest, TheGameStrategyAndThePushTokenGoThroughTheSignedClient) {
  start();
  Outcome<KVGameStrategyResponse> game;
  KVGameStrategyService::sharedService().getGameStrategyWithAppId(
      test::kDevAppId, "U-1", [&](const KVGameStrategyResponse& r) { game.answer = r; },
      [&](const Error& e) { game.error = e; });
  Outcome<KVFCMResponse> push;
  KVFCMService::sharedService().uploadFCMTokenWithAppId(
      test::kDevAppId, "U-1", "fcm-token-abcdefghij",
      [&](const KVFCMResponse& r) { push.answer = r; }, [&](const Error& e) { push.error = e; });
  // Both calls are under way before this one wait, so the two outcomes must live until it is over.
  settle();

  ASSERT_TRUE(game.answer) << (game.error ? game.error->description() : "");
  // The default seed is expected to hold one scene with one strategy; each size is asserted before
  // its element is read.
  ASSERT_EQ(game.answer->data.size(), 1u);
  ASSERT_EQ(game.answer->data[0].strategy.size(), 1u);
  ASSERT_TRUE(game.answer->data[0].strategy[0].actions);
  EXPECT_EQ(description(*game.answer->data[0].strategy[0].actions->level_combine), "1-5");

  ASSERT_TRUE(push.answer) << (push.error ? push.error->description() : "");
  EXPECT_TRUE(push.answer->trace_id.has_value());
  // The uploaded token has 20 characters and starts with "fcm-to", which gives the fingerprint's
  // beginning "len=20,prefix=fcm-to". Only that beginning is compared.
  const Json tokens = server->state()["pushTokens"];
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0]["uuid"], "U-1");
  EXPECT_EQ(tokens[0]["app_id"], test::kDevAppId);
  // The inspection shows the token only as its fingerprint.
  EXPECT_EQ(tokens[0]["fcm_token"].get<std::string>().rfind("len=20,prefix=fcm-to", 0), 0u);
}

TEST_F(DevServerClientsTest, AFormPostSignedWithAnotherKeyOrUnsignedIsRefusedWith1014) {
  start();
  struct Case {
    const char* key;
    bool signing;
  };
  // Two ways to fail the same check: a signature made with a key the server does not hold, and the
  // right key with signing switched off.
  for (const Case& c : {Case{"another-key-16ch", true}, Case{test::kDevSignKey, false}}) {
    LXHTTPService::configureWithProductionURL(server->baseURL(), server->baseURL(), c.key, "2.4.1",
                                              "1.2.3");
    // Set on the current config after the client has been pointed at the server, so it holds for
    // the post that follows.
    LXHTTPService::currentConfig().setEnableSignature(c.signing);
    const auto outcome = adStrategy();
    ASSERT_TRUE(outcome.error) << c.key;
    EXPECT_EQ(outcome.error->code, 1014) << c.key;
    EXPECT_NE(outcome.error->localizedDescription().find("invalid signature"), std::string::npos);
  }
  // The key the deployment gives signs again.
  LXHTTPService::configureWithProductionURL(server->baseURL(), server->baseURL(), test::kDevSignKey,
                                            "2.4.1", "1.2.3");
  // The last case switched signing off, so it is switched on again here along with the right key.
  LXHTTPService::currentConfig().setEnableSignature(true);
  EXPECT_TRUE(adStrategy().answer);
  const Json seen = requestsTo("/api/qsdk/adStrategy");
  // Refused posts are recorded too: two with 1014 and then the accepted one, in the order they
  // were sent.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0]["code"], 1014);
  EXPECT_EQ(seen[1]["code"], 1014);
  EXPECT_EQ(seen[2]["code"], 200);
}

TEST_F(DevServerClientsTest, GuestsAndAccountsLogInAndKeepTheirPlayer) {
  start();
  const auto first = login(guestLogin("DEV-1"));
  ASSERT_TRUE(first.answer) << (first.error ? first.error->description() : "");
  ASSERT_TRUE(first.answer->isSuccess());
  ASSERT_TRUE(first.answer->data);
  // A reference into `first`, which lives to the end of the test; the second login's token is
  // compared with this one.
  const KVLoginResponseData& data = *first.answer->data;
  EXPECT_EQ(data.uuid, "dev-player-1");
  EXPECT_EQ(data.device_uuid, "DEV-1");
  EXPECT_EQ(data.app_id, test::kDevAppId);
  ASSERT_TRUE(data.access_token);
  EXPECT_FALSE(data.access_token->empty());
  EXPECT_TRUE(data.reg_ts && !data.reg_ts->empty());

  const auto again = login(guestLogin("DEV-1"));
  ASSERT_TRUE(again.answer && again.answer->data);
  EXPECT_EQ(again.answer->data->uuid, "dev-player-1") << "the same device, the same player";
  EXPECT_NE(again.answer->data->access_token, data.access_token) << "a new token per login";

  // The same device as the guest, but an account with an open id is a player of its own, so a
  // second uuid is given out.
  const auto account = login(accountLogin("DEV-1", "apple.user.1"));
  ASSERT_TRUE(account.answer && account.answer->data);
  EXPECT_EQ(account.answer->data->uuid, "dev-player-2");
  EXPECT_EQ(account.answer->data->is_guest, Json(false));
  // Another device with the same open id finds the account's player again instead of making a
  // third.
  const auto elsewhere = login(accountLogin("DEV-2", "apple.user.1"));
  ASSERT_TRUE(elsewhere.answer && elsewhere.answer->data);
  EXPECT_EQ(elsewhere.answer->data->uuid, "dev-player-2") << "the account follows its open id";

  const Json players = server->state()["players"];
  ASSERT_EQ(players.size(), 2u);
  // Four logins made two players. The guest logged in twice on DEV-1, the account once on DEV-1
  // and once on DEV-2, and the player keeps the device of its latest login.
  EXPECT_EQ(players[0]["logins"], 2);
  EXPECT_EQ(players[1]["logins"], 2);
  EXPECT_EQ(players[1]["device_uuid"], "DEV-2");
  const Json seen = requestsTo("/player/api/v1/auth/login");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0]["received"]["body"]["device_uuid"], "DEV-1");
  EXPECT_TRUE(seen[0]["received"]["authorization"].is_string()) << "the configured token, masked";
}

// The API manager's own login stores the devserver's player and token, and the signed client
// sends that token with its posts.
TEST_F(DevServerClientsTest, TheApiManagersLoginTokenGoesWithTheSignedPosts) {
  start();
  account::registerClasses(platform::ClassRegistry::shared());
  auto& manager = KVAPIManager::sharedManager();
  manager.configureWithBaseURL(server->baseURL(), test::kDevAppId);
  std::optional<Json> result;
  // The device argument is "ignored" in fact as well: the server's player has the UUID from the
  // keychain, as the check further down shows.
  manager.loginWithAppId(
      test::kDevAppId, "ignored", "US", [&](const Json& r) { result = r; },
      [](const Error& e) { ADD_FAILURE() << e.description(); });
  settle();
  ASSERT_TRUE(result);
  EXPECT_EQ(manager.getCurrentUserUUID(), "dev-player-1");
  EXPECT_TRUE(manager.isUserLoggedIn());
  const Json players = server->state()["players"];
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]["device_uuid"], *KVKeychainUUIDManager::getLoginUUIDFromKeychain())
      << "the keychain identity";

  // The test hands no token to the signed client itself. That the post now counts as "player"
  // shows that the manager's login passed it on.
  ASSERT_TRUE(adStrategy().answer);
  EXPECT_EQ(requestsTo("/api/qsdk/adStrategy")[0]["received"]["tokenKind"], "player");
}

TEST_F(DevServerClientsTest, ALoginSignedWithAnotherKeyAnswers1014) {
  auto keys = sdkKeys();
  // Here the server's key differs and the client keeps its own, the reverse of the form post test.
  keys.signKey = "the-server-16chr";
  start(DevServerSeed::defaults(), keys);
  const auto outcome = login(guestLogin("DEV-1"));
  ASSERT_TRUE(outcome.answer) << "1014 reaches the caller to decide";
  EXPECT_EQ(outcome.answer->code, 1014);
  EXPECT_FALSE(outcome.answer->data);
  // The signature is checked before a player is made, so a refused login leaves nothing behind.
  EXPECT_TRUE(server->state()["players"].empty());
}

TEST_F(DevServerClientsTest, ScriptedLoginAnswersComeFirstInOrder) {
  DevServerSeed seed = DevServerSeed::defaults();
  // One entry answers one login, in this order: a conflict, a failure and a success that gives
  // only part of the data.
  seed.loginAnswers = Json::array({
      {{"code", 2001}, {"message", "conflict"}, {"data", {{"device_uuid", "DEV-OLD"}}}},
      {{"code", 500}, {"message", "busy"}},
      {{"code", 200}, {"message", "ok"}, {"data", {{"reg_ts", "1700000000"}}}},
  });
  start(seed);
  const auto conflict = login(guestLogin("DEV-1"));
  ASSERT_TRUE(conflict.answer);
  // 2001 reaches the caller as an answer with its data, unlike the 500 that follows.
  EXPECT_EQ(conflict.answer->code, 2001);
  ASSERT_TRUE(conflict.answer->data);
  EXPECT_EQ(conflict.answer->data->device_uuid, "DEV-OLD");

  const auto busy = login(guestLogin("DEV-1"));
  ASSERT_TRUE(busy.error) << "500 is a failure to the login service";
  EXPECT_EQ(busy.error->code, 500);
  EXPECT_EQ(busy.error->localizedDescription(), "busy");

  const auto scriptedSuccess = login(guestLogin("DEV-1"));
  ASSERT_TRUE(scriptedSuccess.answer && scriptedSuccess.answer->data);
  // The message and reg_ts come from the script. The uuid is not in it, so the server has filled
  // that in from the player of DEV-1.
  EXPECT_EQ(scriptedSuccess.answer->message, "ok");
  EXPECT_EQ(scriptedSuccess.answer->data->reg_ts, "1700000000");
  EXPECT_EQ(scriptedSuccess.answer->data->uuid, "dev-player-1");

  const auto normal = login(guestLogin("DEV-1"));
  ASSERT_TRUE(normal.answer);
  // With the three scripted answers used up, the fourth login gets the server's own message, and
  // the queue is empty.
  EXPECT_EQ(normal.answer->message, "success");
  EXPECT_EQ(server->state()["pendingLoginAnswers"], 0);
}

TEST_F(DevServerClientsTest, TheEventServerInitialisesAndTakesSignedBatches) {
  start();
  auto& service = KVEventReportService::sharedService();
  std::optional<KVEventInitResponse> init;
  service.initializeEventReportingWithAppId(
      test::kDevAppId, "krt-demo", [&](const KVEventInitResponse& r) { init = r; },
      [&](const Error& e) { ADD_FAILURE() << e.description(); });
  settle();
  ASSERT_TRUE(init && init->data && init->data->reportConfig);
  // The values come from the default seed: one event name to be sent at once, a period of 2
  // seconds and batches of 10.
  EXPECT_EQ(init->data->reportConfig->immediateEventNames, (std::vector<std::string>{"sdk_init"}));
  EXPECT_EQ(init->data->reportConfig->periodSeconds, 2);
  EXPECT_EQ(init->data->reportConfig->batchSize, 10);

  std::optional<KVEventAddResponse> added;
  service.reportEventsWithRequest(
      batch({"level_start", "level_win"}), [&](const KVEventAddResponse& r) { added = r; },
      [&](const Error& e) { ADD_FAILURE() << e.description(); });
  settle();
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->isSuccess());
  EXPECT_TRUE(added->traceId.has_value());

  // The same request as before but signed with another key; this time the success callback is the
  // one that fails the test.
  std::optional<Error> refused;
  service.reportEventsWithRequest(
      batch({"level_lose"}, "another-key-16ch"),
      [&](const KVEventAddResponse&) { ADD_FAILURE() << "a bad signature was taken"; },
      [&](const Error& e) { refused = e; });
  settle();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, 1014);

  const Json events = server->state()["events"];
  // Three events were sent in two posts. The state holds the two of the accepted batch, while the
  // request record counts both posts.
  ASSERT_EQ(events.size(), 2u) << "the refused batch is not kept";
  EXPECT_EQ(events[0]["eventName"], "level_start");
  EXPECT_EQ(events[1]["eventName"], "level_win");
  EXPECT_EQ(events[1]["uuid"], "dev-player-1");
  EXPECT_EQ(requestsTo("/event/api/v1/event/add").size(), 2u);
  EXPECT_EQ(requestsTo("/event/api/v1/event/init")[0]["received"]["tokenKind"], "other")
      << "the configured event token is no player's";
}

// The whole road of an event: a login gives the player and its token, the pipeline initialises
// with the devserver's configuration, and an immediate event goes out as a signed batch.
TEST_F(DevServerClientsTest, AnEventOfTheLoggedInPlayerGoesThroughThePipeline) {
  start();
  const auto outcome = login(guestLogin("DEV-1"));
  ASSERT_TRUE(outcome.answer && outcome.answer->data);
  const KVLoginResponseData& player = *outcome.answer->data;
  auto& manager = KVEventReportManager::sharedManager();
  // The player and its token are set before the initialisation, so that the init request and the
  // events that follow it already carry them.
  manager.updateUserInfoWithUUID(*player.uuid, *player.reg_ts, "DEV-1");
  KVEventReportService::setAuthorizationToken(*player.access_token);
  KVEventReportService::sharedService().initializeEventReportingWithAppId(
      test::kDevAppId, "krt-demo", nullptr,
      [](const Error& e) { ADD_FAILURE() << e.description(); });
  settle();
  // The default seed lists "sdk_init" among the immediate events, so this one does not wait for a
  // batch of 10 to fill.
  manager.trackEventWithName("sdk_init", {{"w_step", 1}});
  settle();

  // The pipeline's own install and login events come first.
  const Json events = server->state()["events"];
  std::vector<std::string> names;
  for (const auto& event : events) names.push_back(event["eventName"]);
  // Compares the complete list in order, so a missing, repeated or additional event fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"app_install", "app_login", "sdk_init"}));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2]["w_step"], 1);
  EXPECT_EQ(events[2]["uuid"], *player.uuid);
  EXPECT_EQ(events[2]["country"], "United States") << "the devserver's geography";
  const Json batches = requestsTo("/event/api/v1/event/add");
  // How the three events are spread over posts is left open. There must be at least one post, and
  // each must be accepted and carry the player's token.
  ASSERT_FALSE(batches.empty());
  for (const auto& batch : batches) {
    EXPECT_EQ(batch["code"], 200) << "signed with the deployment's key";
    EXPECT_EQ(batch["received"]["tokenKind"], "player");
  }
  EXPECT_EQ(requestsTo("/event/api/v1/event/init")[0]["received"]["tokenKind"], "player");
}

TEST_F(DevServerClientsTest, TheGeographyEndpointGivesTheSeedsCountry) {
  DevServerSeed seed = DevServerSeed::defaults();
  // Replaces the seed's whole geography, so only these three members are left for the server to
  // answer with.
  seed.geo = {{"nation", "日本"}, {"province", "Tokyo"}, {"nation_name_en_abbr", "JP"}};
  start(seed);
  std::optional<std::string> country;
  std::optional<std::string> region;
  auto& geo = KVIPGeographicManager::sharedInstance();
  geo.getCountryCodeWithAppName(
      "Orvane Demo", "appstore", "2.4.1", "", [&](const std::string& code) { country = code; },
      [&](const KVNetworkResponse&) { ADD_FAILURE(); });
  // Waits between the two calls, so that the recorded requests below are in a known order.
  settle();
  geo.getCountryRegionWithAppName(
      "Orvane Demo", "appstore", "2.4.1", "10.0.0.1",
      [&](const std::string& text) { region = text; },
      [&](const KVNetworkResponse&) { ADD_FAILURE(); });
  settle();
  // The code comes from "nation_name_en_abbr". The region text sets nation and province between
  // underscores, and the other places in it stay empty, since the seed has no more names to give.
  EXPECT_EQ(country, "JP");
  EXPECT_EQ(region, "_日本_Tokyo__");
  const Json seen = requestsTo("/common/is/ip-geographic-info");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]["received"]["query"]["app_name"], "Orvane Demo");
  // The first call passed an empty address, which the client leaves out of the query instead of
  // sending "ip" without a value.
  EXPECT_FALSE(seen[0]["received"]["query"].contains("ip"));
  EXPECT_EQ(seen[1]["received"]["query"]["ip"], "10.0.0.1");
}

}  // namespace
}  // namespace orvane
