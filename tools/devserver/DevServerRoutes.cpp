// The routes of DevServer: what each of the maker's endpoints reads and answers.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/DevServerWire.h"

namespace orvane::devserver {

namespace {

// The code with which the maker's servers refuse a request whose signature does not hold.
constexpr int64_t kBadSignature = 1014;
constexpr const char* kBadSignatureMessage = "invalid signature";

int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string utcTimeText(int64_t seconds) {
  const time_t time = static_cast<time_t>(seconds);
  tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

bool nonEmptyString(const Json& object, const char* name) {
  const std::string* text = jsonStringMember(object, name);
  return text && !text->empty();
}

std::string stringOr(const Json& object, const char* name, const std::string& fallback = "") {
  const std::string* text = jsonStringMember(object, name);
  return text ? *text : fallback;
}

bool truthOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return false;
}

std::string missing(const std::string& name) { return "\"" + name + "\" is missing or empty"; }

}  // namespace

// MARK: - Reading requests

bool DevServer::readSignedForm(const Request& request, const std::vector<std::string>& required,
                               Json& fields, Reply& refusal) const {
  if (request.header("content-type").find("application/x-www-form-urlencoded") ==
      std::string::npos) {
    refusal = refused(415, "a form body (application/x-www-form-urlencoded) is expected");
    return false;
  }
  std::string error;
  auto decoded = DevServerWire::decodeForm(request.body, error);
  if (!decoded) {
    refusal = refused(400, error);
    return false;
  }
  fields = std::move(*decoded);
  if (!DevServerWire::formSignatureValid(fields, keys_.formKey())) {
    refusal = envelope(kBadSignature, kBadSignatureMessage);
    return false;
  }
  for (const auto& name : required) {
    if (!nonEmptyString(fields, name.c_str())) {
      refusal = refused(400, missing(name));
      return false;
    }
  }
  return true;
}

bool DevServer::readJson(const Request& request, Json& body, Reply& refusal) const {
  if (request.header("content-type").find("application/json") == std::string::npos) {
    refusal = refused(415, "a JSON body (application/json) is expected");
    return false;
  }
  bool tooDeep = false;
  body = parseOutsideJson(request.body, &tooDeep);
  if (body.is_discarded() || !body.is_object()) {
    refusal = refused(400, tooDeep ? "the body nests too deep" : "the body is not a JSON object");
    body = Json::object();
    return false;
  }
  return true;
}

bool DevServer::readPayment(const Request& request, Json& body, Reply& refusal) const {
  const auto plain =
      DevServerWire::decipherPayment(request.body, keys_.paymentKey, keys_.paymentIV);
  if (!plain) {
    refusal = refused(400, "the body is not Base64 text that deciphers with the payment key");
    return false;
  }
  body = parseOutsideJson(*plain);
  if (body.is_discarded() || !body.is_object()) {
    refusal = refused(400, "the deciphered body is not a JSON object");
    body = Json::object();
    return false;
  }
  return true;
}

std::string DevServer::tokenKindLocked(const std::string& token) const {
  if (token.empty()) return "none";
  std::string bare = token;
  if (bare.rfind("Bearer ", 0) == 0) bare = bare.substr(7);
  for (const auto& player : players_) {
    if (!player.accessToken.empty() && player.accessToken == bare) return "player";
  }
  return "other";
}

// MARK: - API server

DevServer::Reply DevServer::strategy(const Request& request, Json& seen,
                                     const Json DevServerSeed::*answer) {
  Json fields;
  Reply refusal;
  const bool ok = readSignedForm(request, {"app_id", "uuid"}, fields, refusal);
  seen["form"] = fields;
  if (!ok) return refusal;
  std::lock_guard lock(mutex_);
  seen["tokenKind"] = tokenKindLocked(request.header("access_token"));
  return envelope(200, "success", seed_.*answer);
}

DevServer::Reply DevServer::adStrategy(const Request& request, Json& seen) {
  return strategy(request, seen, &DevServerSeed::adStrategy);
}

DevServer::Reply DevServer::gameStrategy(const Request& request, Json& seen) {
  return strategy(request, seen, &DevServerSeed::gameStrategy);
}

DevServer::Reply DevServer::pushToken(const Request& request, Json& seen) {
  Json fields;
  Reply refusal;
  const bool ok = readSignedForm(request, {"app_id", "uuid", "fcm_token"}, fields, refusal);
  seen["form"] = fields;
  if (!ok) return refusal;
  std::lock_guard lock(mutex_);
  seen["tokenKind"] = tokenKindLocked(request.header("access_token"));
  const Json entry = {
      {"app_id", fields["app_id"]}, {"uuid", fields["uuid"]}, {"fcm_token", fields["fcm_token"]}};
  auto same = std::find_if(pushTokens_.begin(), pushTokens_.end(),
                           [&](const Json& known) { return known["uuid"] == fields["uuid"]; });
  if (same != pushTokens_.end()) {
    *same = entry;
  } else {
    pushTokens_.push_back(entry);
  }
  Reply reply = envelope(200, "success", Json::object());
  reply.body["trace_id"] = "dev-trace-" + std::to_string(nextTrace_++);
  return reply;
}

// MARK: - Player login

DevServer::Player& DevServer::playerForLocked(const Json& body) {
  const std::string openId = stringOr(body, "open_id");
  const std::string device = stringOr(body, "device_uuid");
  auto found = std::find_if(players_.begin(), players_.end(), [&](const Player& player) {
    return openId.empty() ? player.guest && player.deviceUuid == device : player.openId == openId;
  });
  if (found != players_.end()) {
    found->deviceUuid = device;
    return *found;
  }
  const int64_t seconds = nowMillis() / 1000;
  Player player;
  player.uuid = "dev-player-" + std::to_string(players_.size() + 1);
  player.deviceUuid = device;
  player.openId = openId;
  player.guest = openId.empty();
  player.regTs = std::to_string(seconds);
  player.regTime = utcTimeText(seconds);
  players_.push_back(std::move(player));
  return players_.back();
}

Json DevServer::playerDataLocked(const Player& player, const Json& body) const {
  Json data = {{"uuid", player.uuid},
               {"reg_ts", player.regTs},
               {"reg_time", player.regTime},
               {"access_token", player.accessToken},
               {"app_id", stringOr(body, "app_id")},
               {"is_guest", player.guest},
               {"device_uuid", player.deviceUuid},
               {"device_model", stringOr(body, "device_model")},
               {"os_version", stringOr(body, "os_version")},
               {"ver", stringOr(body, "ver")},
               {"sdk_ver", stringOr(body, "sdk_ver")},
               {"ts", nowMillis()},
               {"tz", stringOr(body, "tz")}};
  data["sign"] = KVLoginService::signatureForParameters(data, keys_.signKey);
  return data;
}

DevServer::Reply DevServer::login(const Request& request, Json& seen) {
  Json body;
  Reply refusal;
  const bool ok = readJson(request, body, refusal);
  seen["body"] = body;
  seen["authorization"] = request.header("authorization");
  if (!ok) return refusal;
  if (!DevServerWire::loginSignatureValid(body, keys_.signKey)) {
    return envelope(kBadSignature, kBadSignatureMessage);
  }
  for (const char* name : {"app_id", "device_uuid"}) {
    if (!nonEmptyString(body, name)) return refused(400, missing(name));
  }
  const Json* guest = jsonMember(body, "is_guest");
  if (guest && !guest->is_boolean() && !guest->is_number()) {
    return refused(400, "\"is_guest\" must be a boolean or a number");
  }
  const Json* openId = jsonMember(body, "open_id");
  if (openId && !openId->is_string()) return refused(400, "\"open_id\" must be a string");
  if (guest && !truthOf(*guest) && (!openId || openId->get_ref<const std::string&>().empty())) {
    return refused(400, "an account login needs an \"open_id\"");
  }

  std::lock_guard lock(mutex_);
  std::optional<Json> scripted;
  if (!loginAnswers_.empty()) {
    scripted = loginAnswers_.front();
    loginAnswers_.pop_front();
  }
  const int64_t code = scripted ? (*scripted)["code"].get<int64_t>() : 200;
  const std::string message = scripted ? stringOr(*scripted, "message", "scripted") : "success";
  const Json* scriptedData = scripted ? jsonMember(*scripted, "data") : nullptr;
  if (code != 200 && code != 0) {
    seen["scripted"] = code;
    return envelope(code, message, scriptedData ? *scriptedData : Json(nullptr));
  }
  Player& player = playerForLocked(body);
  ++player.logins;
  player.accessToken = "dev-token-" + KVEncryptUtils::randomString(24);
  Json data = playerDataLocked(player, body);
  if (scriptedData) {
    seen["scripted"] = code;
    for (const auto& [name, value] : scriptedData->items()) data[name] = value;
  }
  return envelope(code, message, std::move(data));
}

// MARK: - Event server

DevServer::Reply DevServer::eventInit(const Request& request, Json& seen) {
  Json body;
  Reply refusal;
  const bool ok = readJson(request, body, refusal);
  seen["body"] = body;
  seen["authorization"] = request.header("authorization");
  if (!ok) return refusal;
  const Json* appId = jsonMember(body, "appId");
  if (appId && !appId->is_string()) return refused(400, "\"appId\" must be a string");
  std::lock_guard lock(mutex_);
  seen["tokenKind"] = tokenKindLocked(request.header("authorization"));
  Reply reply = envelope(200, "success",
                         {{"reportConfig", seed_.eventConfig},
                          {"traceId", "dev-trace-" + std::to_string(nextTrace_++)}});
  reply.headers.emplace_back("Server-Time", std::to_string(nowMillis()));
  return reply;
}

DevServer::Reply DevServer::eventAdd(const Request& request, Json& seen) {
  Json body;
  Reply refusal;
  const bool ok = readJson(request, body, refusal);
  Json summary = body;
  summary.erase("events");
  seen["body"] = summary;
  seen["authorization"] = request.header("authorization");
  if (!ok) return refusal;
  if (!DevServerWire::eventSignatureValid(body, keys_.signKey)) {
    return envelope(kBadSignature, kBadSignatureMessage);
  }
  const Json* events = jsonMember(body, "events");
  if (!events || !events->is_array() || events->empty()) {
    return refused(400, "\"events\" must be a non-empty array");
  }
  Json names = Json::array();
  for (const auto& event : *events) {
    if (!event.is_object() || !nonEmptyString(event, "eventName")) {
      return refused(400, "every event must be an object with a non-empty \"eventName\"");
    }
    names.push_back(event["eventName"]);
  }
  seen["eventNames"] = names;

  std::lock_guard lock(mutex_);
  seen["tokenKind"] = tokenKindLocked(request.header("authorization"));
  for (const auto& event : *events) {
    Json kept = event;
    kept["uuid"] = stringOr(body, "uuid");
    events_.push_back(std::move(kept));
  }
  while (events_.size() > kKeptEvents) events_.pop_front();
  Reply reply = envelope(200, "success", "ok");
  reply.body["traceId"] = "dev-trace-" + std::to_string(nextTrace_++);
  reply.headers.emplace_back("Server-Time", std::to_string(nowMillis()));
  return reply;
}

// MARK: - Payment API

DevServer::Reply DevServer::acknowledge(const Request& request, Json& seen) {
  Json body;
  Reply refusal;
  const bool ok = readPayment(request, body, refusal);
  seen["body"] = body;
  if (!ok) return refusal;
  if (!nonEmptyString(body, "original_transaction_id")) {
    return refused(400, missing("original_transaction_id"));
  }
  const Json id = body["original_transaction_id"];
  std::lock_guard lock(mutex_);
  Json& orders = seed_.unacknowledgedOrders;
  const size_t before = orders.size();
  orders.erase(std::remove_if(orders.begin(), orders.end(),
                              [&](const Json& order) {
                                const Json* known = jsonMember(order, "original_transaction_id");
                                return known && *known == id;
                              }),
               orders.end());
  seen["wasUnacknowledged"] = orders.size() != before;
  if (std::find(acknowledged_.begin(), acknowledged_.end(), id) == acknowledged_.end()) {
    acknowledged_.push_back(id);
  }
  return envelope(200, "success", {{"original_transaction_id", id}});
}

DevServer::Reply DevServer::unacknowledgedOrders(const Request& request, Json& seen) {
  Json body;
  Reply refusal;
  const bool ok = readPayment(request, body, refusal);
  seen["body"] = body;
  if (!ok) return refusal;
  if (!jsonStringMember(body, "uuid")) return refused(400, "\"uuid\" must be a string");
  std::lock_guard lock(mutex_);
  return envelope(200, "success", {{"orders", seed_.unacknowledgedOrders}});
}

// MARK: - IP geography

DevServer::Reply DevServer::geography(const Request& request, Json& seen) {
  seen["query"] = request.query;
  std::lock_guard lock(mutex_);
  return {200, {{"code", 0}, {"msg", "success"}, {"data", seed_.geo}}, {}};
}

DevServer::Reply DevServer::publicGeography(const Request& request, Json& seen) {
  seen["query"] = request.query;
  std::lock_guard lock(mutex_);
  return {200, {{"countryCode", stringOr(seed_.geo, "nation_name_en_abbr", "US")}}, {}};
}

}  // namespace orvane::devserver
