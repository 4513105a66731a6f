#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Json.h"
#include "tools/devserver/DevServerSeed.h"

// cpp-httplib's class layouts depend on its build flags, so only the source sees its header.
namespace httplib {
class Server;
}  // namespace httplib

namespace orvane::devserver {

// A local stand-in of the maker's servers, on 127.0.0.1: the API server's signed form posts
// (strategies, push tokens), the player login, the event server, the payment API and the
// IP-geography endpoints, in the wire formats the SDK's clients speak, with every signature
// checked. All of its state (players, events, push tokens, orders) is in memory.
//
// Two paths under "/__devserver/", a prefix no real server uses, show what it received and what
// it holds. Never part of the application: the demo and the end-to-end tests run it.
//
// start() and stop() belong to the owner's thread; everything else may be called from any thread.
class DevServer {
 public:
  // The keys shared with the SDK, as the deployment gives them to both sides.
  struct Keys {
    std::string signKey;     // signs the login, the event batches and the API form posts
    std::string apiSignKey;  // signs the API form posts when the signing key is empty
    std::string paymentKey;  // the payment cipher's key and IV
    std::string paymentIV;

    // From DeploymentSettings::current(): the variables the SDK reads.
    static Keys fromDeployment();
    // The key the SDK's API client signs with.
    const std::string& formKey() const { return signKey.empty() ? apiSignKey : signKey; }
  };

  // One request as the routes see it: header names in lower case, the query decoded.
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    Json query = Json::object();
    std::string body;

    std::string header(const std::string& lowerCaseName) const;
  };

  struct Reply {
    int status = 200;
    Json body;
    std::vector<std::pair<std::string, std::string>> headers;
  };

  using LogLine = std::function<void(const std::string& line)>;

  static constexpr const char* kInspectionPrefix = "/__devserver/";
  // What the server keeps of what it received; the oldest goes first.
  static constexpr size_t kKeptRequests = 2000;
  static constexpr size_t kKeptEvents = 20000;
  static constexpr size_t kMaxBodyBytes = 1024 * 1024;

  DevServer(DevServerSeed seed, Keys keys, LogLine log = {});
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port) and serves on a thread of its own; false, with
  // `error`, when the port cannot be bound.
  bool start(int port, std::string& error);
  void stop();
  int port() const;
  std::string baseURL() const;  // "http://127.0.0.1:<port>"

  // What "/__devserver/requests" and "/__devserver/state" show.
  Json receivedRequests() const;
  Json state() const;

 private:
  // Answers one request (the HTTP side calls it from its threads).
  Reply handle(const Request& request);

  struct Player {
    std::string uuid;
    std::string deviceUuid;
    std::string openId;
    std::string accessToken;
    std::string regTs;
    std::string regTime;
    bool guest = true;
    int logins = 0;
  };

  using Route = Reply (DevServer::*)(const Request&, Json& seen);

  Route routeFor(const std::string& method, const std::string& path, bool& pathKnown) const;

  // Routes. Each fills `seen` with what it read of the request, for the inspection path.
  Reply adStrategy(const Request& request, Json& seen);
  Reply gameStrategy(const Request& request, Json& seen);
  Reply pushToken(const Request& request, Json& seen);
  // A strategy request: the signed form read, then the seed's `answer`.
  Reply strategy(const Request& request, Json& seen, const Json DevServerSeed::*answer);
  Reply login(const Request& request, Json& seen);
  Reply eventInit(const Request& request, Json& seen);
  Reply eventAdd(const Request& request, Json& seen);
  Reply acknowledge(const Request& request, Json& seen);
  Reply unacknowledgedOrders(const Request& request, Json& seen);
  Reply geography(const Request& request, Json& seen);
  Reply publicGeography(const Request& request, Json& seen);
  Reply inspectRequests(const Request& request, Json& seen);
  Reply inspectState(const Request& request, Json& seen);

  // The fields of a signed form post with "app_id" and "uuid" (and `also`) present and non-empty,
  // or the refusal to answer with.
  bool readSignedForm(const Request& request, const std::vector<std::string>& required,
                      Json& fields, Reply& refusal) const;
  bool readJson(const Request& request, Json& body, Reply& refusal) const;
  bool readPayment(const Request& request, Json& body, Reply& refusal) const;
  Json playerDataLocked(const Player& player, const Json& body) const;
  Player& playerForLocked(const Json& body);
  std::string tokenKindLocked(const std::string& token) const;
  void record(const Request& request, const Reply& reply, const Json& seen);

  static Reply envelope(int64_t code, const std::string& message, Json data = nullptr,
                        int status = 200);
  static Reply refused(int status, const std::string& message);

  const Keys keys_;
  const LogLine log_;

  mutable std::mutex mutex_;  // guards everything below
  DevServerSeed seed_;
  std::deque<Json> loginAnswers_;
  std::vector<Player> players_;
  std::deque<Json> events_;
  Json pushTokens_ = Json::array();
  Json acknowledged_ = Json::array();
  std::deque<Json> received_;
  uint64_t nextTrace_ = 1;
  uint64_t requestCount_ = 0;

  int port_ = -1;
  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;
};

}  // namespace orvane::devserver
