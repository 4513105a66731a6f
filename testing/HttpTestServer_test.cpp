/*
 * Runs the test server against real loopback connections and checks both sides: what the client
 * receives and what the server records. The fixture starts a server for each test, and its
 * destructor stops it. Tests set routes first, then send requests from the test thread, or from a
 * background thread when the answer is held or slow. waitForRequests() is the meeting point with
 * those background requests: once it returns true, the server has recorded them and a held one can
 * be released. Raw sockets are used where the exact bytes, or their absence, matter.
 */
#include "testing/HttpTestServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An upper bound that keeps a broken test from hanging. Waits end as soon as their condition
// holds, so a passing test does not spend this time.
constexpr auto kPatience = 5s;

// What a client saw: a status and body, or the client's error.
struct Outcome {
  // Stays -1 when no answer came, which no real status equals; `error` then tells why.
  int status = -1;
  std::string body;
  httplib::Error error = httplib::Error::Success;
};

// A raw connection, for what a client library would hide.
int connectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class HttpTestServerTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
  // that did not start.
  void SetUp() override { ASSERT_TRUE(server_.start()); }

  // Each call makes a new client for the port the server has at that moment, so threads never
  // share one.
  httplib::Client client() const {
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(kPatience);
    client.set_connection_timeout(kPatience);
    return client;
  }

  Outcome get(const std::string& path) const {
    auto result = client().Get(path);
    Outcome outcome;
    if (result) {
      outcome.status = result->status;
      outcome.body = result->body;
    } else {
      outcome.error = result.error();
    }
    return outcome;
  }

  // A future from std::async waits in its destructor for the request to end. A test that returns
  // early therefore blocks until the answer or the client's timeout, and the fixture outlives the
  // thread that uses it.
  std::future<Outcome> getInBackground(const std::string& path) const {
    return std::async(std::launch::async, [this, path] { return get(path); });
  }

  HttpTestServer server_;
};

TEST_F(HttpTestServerTest, RecordsWhatEachRequestCarries) {
  struct Case {
    std::string method;
    std::string target;
    std::string body;
    std::string path;
    std::string query;
    std::multimap<std::string, std::string> params;
  };
  // The second case shows the two forms of a query: `query` keeps "zh%20CN" as sent, while
  // `params` holds "zh CN". The repeated "lang" keeps both values, in the order sent, since a
  // multimap preserves insertion order among equal keys and its comparison depends on it.
  const std::vector<Case> cases = {
      {"GET", "/api/config", "", "/api/config", "", {}},
      {"GET",
       "/api/config?appId=42&lang=zh%20CN&lang=en",
       "",
       "/api/config",
       "appId=42&lang=zh%20CN&lang=en",
       {{"appId", "42"}, {"lang", "zh CN"}, {"lang", "en"}}},
      {"POST",
       "/v1/events?batch=1",
       R"({"event":"start"})",
       "/v1/events",
       "batch=1",
       {{"batch", "1"}}},
      {"PUT", "/v1/user", "name=kim", "/v1/user", "", {}},
      {"DELETE", "/v1/user/7", "", "/v1/user/7", "", {}},
      {"PATCH", "/v1/user/7", "{}", "/v1/user/7", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    // Without this the records of earlier cases would remain and the count of one below would fail
    // from the second case on.
    server_.clearRequests();
    httplib::Request request;
    request.method = c.method;
    request.path = c.target;
    request.body = c.body;
    request.headers = {{"X-Orvane-Token", "t0k"}, {"Content-Type", "application/json"}};
    httplib::Response reply;
    httplib::Error error = httplib::Error::Success;
    ASSERT_TRUE(client().send(request, reply, error)) << httplib::to_string(error);

    const auto recorded = server_.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, c.method);
    EXPECT_EQ(recorded[0].path, c.path);
    EXPECT_EQ(recorded[0].query, c.query);
    EXPECT_EQ(recorded[0].params, c.params);
    EXPECT_EQ(recorded[0].body, c.body);
    // The lookups differ in case from the names sent, since header() must ignore it.
    EXPECT_EQ(recorded[0].header("x-orvane-token"), "t0k");
    EXPECT_EQ(recorded[0].header("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(recorded[0].header("X-Absent"), std::nullopt);
  }
}

TEST_F(HttpTestServerTest, AnswersByMethodAndPathAndOthersWithTheDefault) {
  server_.on("GET", "/api/config", Response::json({{"ok", true}}).withHeader("X-Trace", "a1"));
  server_.on("POST", "/api/config", Response::text("made", 201));
  server_.on("GET", "/replaced", Response::text("first"));
  server_.on("GET", "/replaced", Response::empty(204));

  struct Case {
    std::string method;
    std::string path;
    int status;
    std::string body;
    std::string contentType;
  };
  // Routes match the method and the exact path: PUT on a known path and "/api/config/" with its
  // trailing slash both fall to the default. "/replaced" answers 204 because its second route
  // overwrote the first.
  const std::vector<Case> cases = {
      {"GET", "/api/config", 200, R"({"ok":true})", "application/json"},
      {"POST", "/api/config", 201, "made", "text/plain"},
      {"PUT", "/api/config", 404, "Not Found", "text/plain"},
      {"GET", "/api/config/", 404, "Not Found", "text/plain"},
      {"GET", "/replaced", 204, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    httplib::Response reply;
    httplib::Error error = httplib::Error::Success;
    ASSERT_TRUE(client().send(request, reply, error)) << httplib::to_string(error);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
    // An empty expected type means the header is not checked for that case.
    if (!c.contentType.empty()) {
      EXPECT_EQ(reply.get_header_value("Content-Type"), c.contentType);
    }
  }
  auto traced = client().Get("/api/config");
  ASSERT_TRUE(traced);
  EXPECT_EQ(traced->get_header_value("X-Trace"), "a1");

  // Replaces the 404 set by the server's constructor while the server is running; later requests
  // see it at once.
  server_.setDefault(Response::json({{"error", "down"}}, 503));
  EXPECT_EQ(get("/nowhere").status, 503);
  EXPECT_EQ(get("/nowhere").body, R"({"error":"down"})");
}

TEST_F(HttpTestServerTest, ResponderComputesTheAnswerFromTheRequest) {
  server_.on("POST", "/echo", [](const RecordedRequest& request) {
    return Response::text(request.body + "|" + request.param("n").value_or("-"));
  });
  auto result = client().Post("/echo?n=3", "hello", "text/plain");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "hello|3");
}

TEST_F(HttpTestServerTest, DelayedAnswerComesAfterItsDelay) {
  server_.on("GET", "/slow", Response::text("late").delayed(150ms));
  const auto started = Clock::now();
  const Outcome outcome = get("/slow");
  // The clock starts before the request is sent, so the full delay must lie inside the measured
  // time. Only the lower bound is checked, as a busy machine may take longer.
  EXPECT_GE(Clock::now() - started, 150ms);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.body, "late");
}

TEST_F(HttpTestServerTest, HeldRequestIsAnsweredWhenReleased) {
  server_.on("GET", "/held", Response::text("route answer").held());

  auto byRoute = getInBackground("/held");
  ASSERT_TRUE(server_.waitForRequests(1, kPatience));
  // The server records a request and enters it as held under one lock, so the count is already 1
  // when the wait ends.
  EXPECT_EQ(server_.heldCount(), 1u);
  // A zero wait only polls: the client has no answer yet.
  EXPECT_EQ(byRoute.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(server_.release("/other"), 0u);
  EXPECT_EQ(server_.release("/held"), 1u);
  EXPECT_EQ(byRoute.get().body, "route answer");

  auto byTest = getInBackground("/held");
  // The count is cumulative, and the first request is still recorded, so the second one makes 2.
  ASSERT_TRUE(server_.waitForRequests(2, kPatience));
  EXPECT_EQ(server_.release("/held", Response::text("test answer", 202)), 1u);
  const Outcome outcome = byTest.get();
  EXPECT_EQ(outcome.status, 202);
  EXPECT_EQ(outcome.body, "test answer");
  EXPECT_EQ(server_.heldCount(), 0u);
}

TEST_F(HttpTestServerTest, HeldRequestsDoNotKeepOthersWaiting) {
  server_.on("GET", "/held", Response::text("held").held());
  server_.on("GET", "/now", Response::text("now"));
  std::vector<std::future<Outcome>> held;
  // Four held requests occupy four threads, twice the two the pool starts with, so "/now" is
  // answered only if the pool grows.
  for (int i = 0; i < 4; ++i) held.push_back(getInBackground("/held"));
  ASSERT_TRUE(server_.waitForRequests(4, kPatience));

  EXPECT_EQ(get("/now").body, "now");

  EXPECT_EQ(server_.releaseAll(), 4u);
  for (auto& outcome : held) EXPECT_EQ(outcome.get().body, "held");
}

TEST_F(HttpTestServerTest, StopEndsHeldAndDelayedRequestsAndOpenConnectionsAtOnce) {
  server_.on("GET", "/held", Response::text("never").held());
  server_.on("GET", "/slow", Response::text("never").delayed(30s));
  auto held = getInBackground("/held");
  auto slow = getInBackground("/slow");
  ASSERT_TRUE(server_.waitForRequests(2, kPatience));
  // Once accepted, this connection occupies a server thread that waits for a request, which would
  // keep stop() from finishing if it were not shut down.
  const int idle = connectTo(server_.port());  // never sends a request
  ASSERT_GE(idle, 0);

  const auto started = Clock::now();
  server_.stop();
  // Far below both the 30 s delay and the client's 5 s timeout, so neither can be what ended the
  // requests.
  EXPECT_LT(Clock::now() - started, 1s);

  EXPECT_FALSE(server_.isRunning());
  EXPECT_NE(held.get().error, httplib::Error::Success);
  EXPECT_NE(slow.get().error, httplib::Error::Success);
  char byte = 0;
  EXPECT_LE(read(idle, &byte, 1), 0) << "ended, or reset if it was never accepted";
  close(idle);
  // port() keeps its last value after stop(), so this reaches a port where nothing listens any
  // more.
  EXPECT_EQ(get("/held").error, httplib::Error::Connection);
}

TEST_F(HttpTestServerTest, DroppedConnectionIsAnErrorWithoutAnAnswer) {
  server_.on("POST", "/drop", Response::dropped());
  server_.on("GET", "/drop-later", Response::dropped().delayed(50ms));

  auto dropped = client().Post("/drop", "payload", "text/plain");
  EXPECT_FALSE(dropped);
  // A read error, not a connection error: the request went out and the connection ended before an
  // answer.
  EXPECT_EQ(dropped.error(), httplib::Error::Read);
  // delayed() keeps the drop disposition, so the server sleeps first and then closes.
  EXPECT_EQ(get("/drop-later").error, httplib::Error::Read);

  ASSERT_EQ(server_.requestsTo("/drop").size(), 1u);
  EXPECT_EQ(server_.requestsTo("/drop")[0].body, "payload");

  const int raw = connectTo(server_.port());
  ASSERT_GE(raw, 0);
  // The zero length tells the server that no body follows, so it has nothing more to wait for.
  const std::string request = "POST /drop HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
  ASSERT_EQ(write(raw, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  char byte = 0;
  EXPECT_EQ(read(raw, &byte, 1), 0) << "no byte of an answer";
  close(raw);
}

TEST_F(HttpTestServerTest, RawBytesAreWrittenAsTheyAreAndTheConnectionEnds) {
  const std::string bytes = "HELLO\r\nnot http";
  server_.on("GET", "/raw", Response::raw(bytes));
  const int raw = connectTo(server_.port());
  ASSERT_GE(raw, 0);
  const std::string request = "GET /raw HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(write(raw, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  std::string received;
  char buffer[256];
  // TCP may deliver the bytes in pieces, so reading goes on until the server closes the
  // connection.
  for (ssize_t n; (n = read(raw, buffer, sizeof(buffer))) > 0;) received.append(buffer, n);
  close(raw);
  EXPECT_EQ(received, bytes) << "those bytes, nothing after them";
  EXPECT_EQ(server_.requestsTo("/raw").size(), 1u);
}

TEST_F(HttpTestServerTest, RedirectsNameTheirTarget) {
  server_.on("GET", "/from", Response::redirect("/to", 307));
  auto result = client().Get("/from");
  ASSERT_TRUE(result);
  // The client does not follow redirects by default, so the 307 itself comes back.
  EXPECT_EQ(result->status, 307);
  EXPECT_EQ(result->get_header_value("Location"), "/to");
}

TEST_F(HttpTestServerTest, ServesManySequentialRequestsFromAKeepAliveClient) {
  server_.on("GET", "/ping", Response::text("pong"));
  auto keepAlive = client();
  // The server still closes each connection after one request, so the client has to reconnect
  // every time without losing any of the 50.
  keepAlive.set_keep_alive(true);
  constexpr int kRequests = 50;
  for (int i = 0; i < kRequests; ++i) {
    auto result = keepAlive.Get("/ping?i=" + std::to_string(i));
    ASSERT_TRUE(result) << i << ": " << httplib::to_string(result.error());
    EXPECT_EQ(result->body, "pong");
  }
  const auto recorded = server_.requestsTo("/ping");
  ASSERT_EQ(recorded.size(), static_cast<std::size_t>(kRequests));
  EXPECT_EQ(recorded.back().param("i"), std::to_string(kRequests - 1));
}

TEST_F(HttpTestServerTest, ObserverLearnsOfEachRequestOnAServerThread) {
  std::mutex mutex;
  std::vector<std::string> seen;
  bool onTestThread = false;
  const auto testThread = std::this_thread::get_id();
  server_.setRequestObserver([&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    seen.push_back(request.path);
    onTestThread = onTestThread || std::this_thread::get_id() == testThread;
  });
  get("/a");
  get("/b");
  // The server calls the observer before it sends the answer, so both paths are in `seen` once the
  // two get() calls have returned.
  std::lock_guard lock(mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_FALSE(onTestThread);
}

TEST_F(HttpTestServerTest, WaitingAndClearing) {
  // The request start() makes to warm the server up is not recorded, so the count begins at zero.
  EXPECT_FALSE(server_.waitForRequests(1, 20ms));
  get("/a");
  get("/b");
  // A zero timeout still checks the condition, and both requests were recorded before their
  // answers arrived.
  EXPECT_TRUE(server_.waitForRequests(2, 0ms));
  EXPECT_EQ(server_.requestsTo("/b").size(), 1u);
  server_.clearRequests();
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_FALSE(server_.waitForRequests(1, 0ms));
}

TEST(HttpTestServer, StartsAgainAfterStopAndReportsItsAddress) {
  HttpTestServer server;
  ASSERT_TRUE(server.start());
  EXPECT_GT(server.port(), 0);
  EXPECT_EQ(server.baseURL(), "http://127.0.0.1:" + std::to_string(server.port()));
  server.stop();
  ASSERT_TRUE(server.start());
  EXPECT_TRUE(server.isRunning());
  // Built from the address after the second start, since each start binds a newly chosen port.
  httplib::Client client(server.baseURL());
  auto result = client.Get("/anything");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 404);
}

}  // namespace
}  // namespace orvane::test
