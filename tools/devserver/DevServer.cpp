#include "tools/devserver/DevServer.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/JsonMember.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "tools/devserver/DevServerWire.h"

namespace orvane::devserver {

namespace {

// One route per (method, path); the event server's paths also under its "/event" base.
struct RouteEntry {
  const char* method;
  const char* path;
  // Spelled out because DevServer::Route is a private alias, which a struct outside the class
  // cannot name; Reply and Request are public.
  DevServer::Reply (DevServer::*route)(const DevServer::Request&, Json&);
};

// The secrets among what the server shows: the tokens it issues and receives. Identifiers
// (players, devices, orders) are what the inspection is for and stay as they are.
bool isSecret(const std::string& name) {
  // Compares the whole name without regard to case: "Access_Token" is a secret, while "tokenKind"
  // is not and stays readable in the inspection.
  const std::string lower = asciiLowercased(name);
  return lower == "authorization" || lower == "access_token" || lower == "fcm_token" ||
         lower == "token";
}

// Returns a masked copy and leaves the argument as it is. Only a string under a secret name
// becomes a fingerprint; other values are walked, so a token nested in arrays or objects is found
// too.
Json masked(const Json& value) {
  if (value.is_object()) {
    Json copy = Json::object();
    for (const auto& [name, member] : value.items()) {
      copy[name] = isSecret(name) && member.is_string()
                       ? Json(KVLogUtils::tokenFingerprintForLogging(member.get<std::string>()))
                       : masked(member);
    }
    return copy;
  }
  if (value.is_array()) {
    Json copy = Json::array();
    for (const auto& member : value) copy.push_back(masked(member));
    return copy;
  }
  return value;
}

// Gives -1 when the body has no integer "code", as the inspection replies do not; record() takes a
// negative result as no code at all.
int64_t envelopeCode(const Json& body) {
  const Json* code = body.is_object() && body.contains("code") ? &body["code"] : nullptr;
  return code && code->is_number_integer() ? code->get<int64_t>() : -1;
}

}  // namespace

DevServer::Keys DevServer::Keys::fromDeployment() {
  const DeploymentSettings settings = DeploymentSettings::current();
  // Filled by position, so the order must stay that of the fields in Keys. All four are strings,
  // and a swapped pair would still compile.
  return {settings.eventSignKey, settings.fallbackSignKey, settings.paymentAESKey,
          settings.paymentAESIV};
}

std::string DevServer::Request::header(const std::string& lowerCaseName) const {
  // The lookup is exact, which works because start() stores the names in lower case. An absent
  // header and an empty one both give an empty string.
  const auto found = headers.find(lowerCaseName);
  return found == headers.end() ? std::string() : found->second;
}

DevServer::DevServer(DevServerSeed seed, Keys keys, LogLine log)
    : keys_(std::move(keys)), log_(std::move(log)), seed_(std::move(seed)) {
  // Reads seed_, since the parameter has been moved from by now. The answers are copied into a
  // queue of their own that can be used up.
  for (const auto& answer : seed_.loginAnswers) loginAnswers_.push_back(answer);
}

// A std::thread that is destroyed while joinable ends the process, so the listener has to be
// joined before the members go.
DevServer::~DevServer() { stop(); }

bool DevServer::start(int port, std::string& error) {
  // A second call on a running server succeeds without looking at `port`; the first binding stays.
  if (server_) return true;
  if (port < 0 || port > 65535) {
    error = "the port must be 0 to 65535";
    return false;
  }
  // Held in a local until the port is bound, so a failed bind leaves server_ null and start() can
  // be called again.
  auto server = std::make_unique<httplib::Server>();
  // One request per connection, and a short wait for a request that does not come, so that
  // stop() never waits long for an idle connection.
  server->set_keep_alive_max_count(1);
  server->set_read_timeout(2, 0);
  server->set_write_timeout(5, 0);
  server->set_payload_max_length(kMaxBodyBytes);
  // cpp-httplib shares the port by default (SO_REUSEPORT), so a second server on a taken port
  // would start and split the requests with the first; only an address in TIME_WAIT is reused.
  server->set_socket_options([](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  const auto serve = [this](const httplib::Request& in, httplib::Response& out) {
    // A client that goes away while it is answered must cost a failed write, not the process.
    sigset_t pipe;
    // The mask belongs to the thread, and the library picks the thread, so it is set again for
    // each request.
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    Request request;
    request.method = in.method;
    request.path = in.path;
    for (const auto& [name, value] : in.headers) {
      // emplace keeps the first value when a name comes twice, also when the two differ only in
      // case.
      request.headers.emplace(asciiLowercased(name), value);
    }
    // The query is cut from the raw target: "/json?ip=1" gives "ip=1". Without a question mark, or
    // when decoding fails, the query is an empty object and the request is still answered.
    const size_t question = in.target.find('?');
    if (question != std::string::npos) {
      std::string ignored;
      request.query = DevServerWire::decodeForm(in.target.substr(question + 1), ignored)
                          .value_or(Json::object());
    }
    request.body = in.body;
    const Reply reply = handle(request);
    out.status = reply.status;
    for (const auto& [name, value] : reply.headers) out.set_header(name, value);
    // Refusals repeat the request's path, which may hold bytes that are not UTF-8. The default
    // dump would throw on them; this one writes replacement characters.
    out.set_content(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json");
  };
  // What cpp-httplib answers itself (a body over the limit, a request it cannot read) and a
  // failure inside a route still get the JSON envelope.
  server->set_error_handler([](const httplib::Request& /*in*/, httplib::Response& out) {
    // The library also calls this for error statuses that a route has set, and those replies
    // already have their body.
    if (!out.body.empty()) return;
    const std::string message = out.status == 413 ? "the body is larger than the server takes"
                                                  : "the request could not be read";
    const Json body = {{"code", out.status}, {"message", message}};
    out.set_content(body.dump(), "application/json");
  });
  server->set_exception_handler([](const httplib::Request& /*in*/, httplib::Response& out,
                                   const std::exception_ptr& /*error*/) {
    out.status = 500;
    out.set_content(Json{{"code", 500}, {"message", "internal error"}}.dump(), "application/json");
  });
  // Unlike a dot, this class also matches line breaks, so such a path still reaches handle(),
  // where the route table decides between 404 and 405.
  const std::string anyPath = "[\\s\\S]*";
  server->Get(anyPath, serve);
  server->Post(anyPath, serve);
  server->Put(anyPath, serve);
  server->Delete(anyPath, serve);
  server->Patch(anyPath, serve);

  // Both ways of binding are brought to one result: the port number, or a negative value on
  // failure.
  const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                              : (server->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    port_ = bound;
  }
  server_ = std::move(server);
  // Tells the loop below that listening has returned; without it, a listener that fails at once
  // would be waited for without end. The thread shares ownership of the flag.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  listener_ = std::thread([server = server_.get(), ended] {
    server->listen_after_bind();
    ended->store(true);
  });
  // cpp-httplib's stop() does nothing until the server listens, so start() returns only then.
  while (!server_->is_running() && !ended->load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!server_->is_running()) {
    listener_.join();
    server_.reset();
    error = "cannot serve on 127.0.0.1:" + std::to_string(bound);
    return false;
  }
  return true;
}

void DevServer::stop() {
  if (!server_) return;
  // The order matters: stop() makes the listener return, join() waits for it, and only then is the
  // server freed that the thread uses through a raw pointer.
  server_->stop();
  listener_.join();
  server_.reset();
}

int DevServer::port() const {
  // The value is -1 until a start() has bound a port.
  std::lock_guard lock(mutex_);
  return port_;
}

std::string DevServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port()); }

DevServer::Route DevServer::routeFor(const std::string& method, const std::string& path,
                                     bool& pathKnown) const {
  static const RouteEntry kRoutes[] = {
      {"POST", "/api/qsdk/adStrategy", &DevServer::adStrategy},
      {"POST", "/api/qsdk/gameStrategy", &DevServer::gameStrategy},
      {"POST", "/api/qsdk/fcm", &DevServer::pushToken},
      {"POST", "/player/api/v1/auth/login", &DevServer::login},
      {"POST", "/api/v1/event/init", &DevServer::eventInit},
      {"POST", "/api/v1/event/add", &DevServer::eventAdd},
      {"POST", "/event/api/v1/event/init", &DevServer::eventInit},
      {"POST", "/event/api/v1/event/add", &DevServer::eventAdd},
      {"POST", "/api/inappios/ack", &DevServer::acknowledge},
      {"POST", "/api/inappios/unAckOrder", &DevServer::unacknowledgedOrders},
      {"GET", "/common/is/ip-geographic-info", &DevServer::geography},
      {"GET", "/json/", &DevServer::publicGeography},
      {"GET", "/json", &DevServer::publicGeography},
      {"GET", "/__devserver/requests", &DevServer::inspectRequests},
      {"GET", "/__devserver/state", &DevServer::inspectState},
  };
  pathKnown = false;
  for (const RouteEntry& entry : kRoutes) {
    // Paths must match exactly, hence the two entries for "/json". A GET on "/api/qsdk/fcm" finds
    // the path but not the method, so pathKnown is true with a null route, and handle() answers
    // 405 rather than 404.
    if (path != entry.path) continue;
    pathKnown = true;
    if (method == entry.method) return entry.route;
  }
  return nullptr;
}

DevServer::Reply DevServer::handle(const Request& request) {
  bool pathKnown = false;
  const Route route = routeFor(request.method, request.path, pathKnown);
  Json seen = Json::object();
  Reply reply;
  if (route) {
    reply = (this->*route)(request, seen);
  } else if (pathKnown) {
    reply = refused(405, request.method + " is not served on " + request.path);
  } else {
    reply = refused(404, "no such path: " + request.path);
  }
  record(request, reply, seen);
  return reply;
}

void DevServer::record(const Request& request, const Reply& reply, const Json& seen) {
  // Inspections are neither kept nor logged, but they do take a number: a post, an inspection and
  // a post leave entries 1 and 3.
  const bool inspection = request.path.rfind(kInspectionPrefix, 0) == 0;
  Json entry = {{"method", request.method}, {"path", request.path}, {"status", reply.status}};
  const int64_t code = envelopeCode(reply.body);
  if (code >= 0) entry["code"] = code;
  // Masked before it is stored, so receivedRequests() can return the entries as they are.
  if (!seen.empty()) entry["received"] = masked(seen);
  // Keeps the message of failures only: HTTP 200 with code 1014 counts as one, codes 0 and 200 do
  // not.
  if (reply.status >= 400 || (code >= 0 && code != 200 && code != 0)) {
    const Json* message = jsonMember(reply.body, "message");
    if (message && message->is_string()) entry["message"] = *message;
  }
  {
    std::lock_guard lock(mutex_);
    entry["number"] = ++requestCount_;
    if (!inspection) {
      received_.push_back(entry);
      while (received_.size() > kKeptRequests) received_.pop_front();
    }
  }
  // The log function runs after the lock is released, so it may itself call port() or state(),
  // which take the same non-recursive mutex.
  if (log_ && !inspection) {
    std::string line =
        "[devserver] " + request.method + " " + request.path + " " + std::to_string(reply.status);
    if (code >= 0) line += " code=" + std::to_string(code);
    if (entry.contains("message")) line += " (" + entry["message"].get<std::string>() + ")";
    log_(line);
  }
}

Json DevServer::receivedRequests() const {
  std::lock_guard lock(mutex_);
  Json requests = Json::array();
  for (const auto& entry : received_) requests.push_back(entry);
  return {{"requests", requests}};
}

Json DevServer::state() const {
  std::lock_guard lock(mutex_);
  Json players = Json::array();
  for (const auto& player : players_) {
    players.push_back({{"uuid", player.uuid},
                       {"device_uuid", player.deviceUuid},
                       {"open_id", player.openId},
                       {"is_guest", player.guest},
                       {"logins", player.logins},
                       {"access_token", player.accessToken}});
  }
  Json events = Json::array();
  for (const auto& event : events_) events.push_back(event);
  // Masks the assembled copy as a whole, which covers the players' access tokens and the
  // "fcm_token" members of the push tokens.
  return masked({{"players", players},
                 {"events", events},
                 {"pushTokens", pushTokens_},
                 {"unacknowledgedOrders", seed_.unacknowledgedOrders},
                 {"acknowledgedOrders", acknowledged_},
                 {"pendingLoginAnswers", loginAnswers_.size()}});
}

DevServer::Reply DevServer::inspectRequests(const Request& /*request*/, Json& /*seen*/) {
  return {200, receivedRequests(), {}};
}

DevServer::Reply DevServer::inspectState(const Request& /*request*/, Json& /*seen*/) {
  // state() takes mutex_ itself, so this route must not hold it.
  return {200, state(), {}};
}

DevServer::Reply DevServer::envelope(int64_t code, const std::string& message, Json data,
                                     int status) {
  Json body = {{"code", code}, {"message", message}};
  // Null data leaves the member out instead of sending "data": null.
  if (!data.is_null()) body["data"] = std::move(data);
  return {status, std::move(body), {}};
}

DevServer::Reply DevServer::refused(int status, const std::string& message) {
  // The same number serves as HTTP status and envelope code, whereas envelope() by default reports
  // a failure code under HTTP 200.
  return envelope(status, message, nullptr, status);
}

}  // namespace orvane::devserver
