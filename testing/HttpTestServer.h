#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Json.h"

// cpp-httplib's class layouts depend on its build flags, so only the source sees its header.
namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orvane::platform::dispatch {
class Scheduler;
}  // namespace orvane::platform::dispatch

namespace orvane::test {

// One request as the server read it.
struct RecordedRequest {
  std::string method;
  std::string path;                                // as sent, without the query
  std::string query;                               // as sent, without '?'; empty when there is none
  std::multimap<std::string, std::string> params;  // the query, decoded
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;

  // First value of a header, its name compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  // First value of a query parameter.
  std::optional<std::string> param(std::string_view name) const;
};

// What the server does with a request: answer (after `delay`, if any), hold it until the test
// releases it, close the connection without a byte of answer, or write bytes of the test's own
// on the connection (no HTTP framing at all) and close it.
struct Response {
  enum class Disposition { kAnswer, kHold, kDrop, kRaw };

  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string contentType = "text/plain";
  std::chrono::milliseconds delay{0};  // real time, after any hold
  Disposition disposition = Disposition::kAnswer;

  static Response json(const Json& body, int status = 200);
  static Response text(std::string body, int status = 200);
  static Response empty(int status);
  static Response dropped();
  // `bytes` as they are, then the connection closed: "HELLO", or a status line and headers that
  // promise a body that never comes.
  static Response raw(std::string bytes);
  // A redirect to `location` with `status` (302 unless said).
  static Response redirect(std::string location, int status = 302);

  Response delayed(std::chrono::milliseconds by) const;
  Response held() const;
  Response withHeader(std::string name, std::string value) const;
};

// A real HTTP server on 127.0.0.1 and an ephemeral port for code whose job is HTTP. It records
// every request and answers per route (method and exact path) as the test says; requests to no
// route get the default answer, 404 unless set. start() and stop() belong to the owner's thread;
// every other member may be called from any thread.
//
// Connections are served by a pool that starts with two threads and adds one whenever a
// connection arrives while every thread is busy: held and delayed answers occupy their thread,
// and must not keep other requests waiting behind them. Each answer closes its connection
// (one request per connection), so an idle keep-alive connection never holds a thread; stop()
// wakes the held and delayed answers and shuts down connections that have sent nothing yet.
//
// Each request recorded wakes the scheduler installed at start(), so a test waiting with
// runUntil() for what the server has seen (a request, a held one) cannot miss it.
class HttpTestServer {
 public:
  using Responder = std::function<Response(const RecordedRequest&)>;
  using RequestObserver = std::function<void(const RecordedRequest&)>;

  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // Binds and starts serving; false if the port cannot be bound. A stopped server may start
  // again, on a new port.
  bool start();
  // Closes held and delayed requests without an answer, and every open connection. Returns
  // within a few milliseconds.
  void stop();
  bool isRunning() const;

  int port() const;
  std::string baseURL() const;  // "http://127.0.0.1:<port>"

  // A later route for the same method and path replaces the earlier one.
  void on(std::string method, std::string path, Response response);
  void on(std::string method, std::string path, Responder responder);
  void setDefault(Response response);

  // Answers the held requests to `path` with their route's answer, or with `answer`; returns
  // how many were released.
  std::size_t release(std::string_view path);
  std::size_t release(std::string_view path, const Response& answer);
  std::size_t releaseAll();
  std::size_t heldCount() const;

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(std::string_view path) const;
  // True once at least `count` requests are recorded; false after `timeout` of real time.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  void clearRequests();

  // Called on a server thread for each request, once it is recorded.
  void setRequestObserver(RequestObserver observer);

 private:
  struct Held {
    std::string path;
    bool released = false;
    std::optional<Response> answer;
  };

  bool awaitListening();
  void warmUp(int port);
  void serve(const httplib::Request& request, httplib::Response& reply);
  Responder responderFor(const RecordedRequest& request) const;
  // Waits for the release of a held request; its answer, or nullopt if the server stopped.
  std::optional<Response> awaitRelease(std::uint64_t id, Response answer);
  bool sleepUnlessStopped(std::chrono::milliseconds delay);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::pair<std::string, std::string>, Responder> routes_;
  Responder fallback_;
  RequestObserver observer_;
  std::vector<RecordedRequest> requests_;
  std::map<std::uint64_t, Held> held_;
  std::uint64_t nextHeldId_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  bool warmingUp_ = false;
  bool listenerDone_ = true;
  int port_ = -1;

  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;
  std::weak_ptr<platform::dispatch::Scheduler>
      scheduler_;  // installed at start(), woken per request
};

}  // namespace orvane::test
