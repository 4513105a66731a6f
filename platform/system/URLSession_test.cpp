/*
 * Runs URL session loads against a local HTTP server and checks both ends: what the completion
 * handler got and what the server recorded. A typical test scripts an answer, starts a task, and
 * pumps the environment until the handler has filled a shared Completed record. Waiting for a
 * handler takes real time, while request time-outs elapse only when a test advances virtual time.
 * The forced network path, the shared session and the shared cache are process-wide, so the
 * fixture or the test itself puts them into a known state first.
 */
#include "platform/system/URLSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/PathMonitor.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// What a completion handler saw.
struct Completed {
  // A count and not a flag, so that a second delivery shows up; the other fields hold only what
  // the latest call brought.
  int calls = 0;
  std::optional<std::string> data;
  std::optional<HTTPURLResponse> response;
  std::optional<Error> error;
  std::string queueLabel;

  // 0 stands for "no error", but it is also what a record gives before its handler has run. Check
  // calls or wait for the handler before reading a 0 as success.
  int64_t code() const { return error ? error->code : 0; }
};

// The handler shares ownership of the record, so a completion that arrives after the test has let
// go of its own pointer still writes to live memory.
URLSession::DataTaskCompletion recordInto(const std::shared_ptr<Completed>& completed) {
  return [completed](std::optional<std::string> data, std::optional<HTTPURLResponse> response,
                     std::optional<Error> error) {
    ++completed->calls;
    completed->data = std::move(data);
    completed->response = std::move(response);
    completed->error = std::move(error);
    // Read inside the handler, because the current queue is the delivering one only while the
    // handler runs.
    completed->queueLabel = dispatch::currentQueueLabel();
  };
}

class URLSessionTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    // New tasks fail as offline when the path is unsatisfied, so a satisfied one is forced before
    // anything loads.
    PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
    env.scheduler().setSettlePeriod(milliseconds(50));
    // A fatal failure here makes GoogleTest skip the test body, so the tests can take a running
    // server and a usable baseURL() for granted.
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the network thread stops while
    // the server still exists. The forced path is static state and would otherwise carry over into
    // the next test.
    NetworkThread::shutdown();
    PathMonitor::Sandbox::clearForcedPath();
  }

  URLRequest request(const std::string& path) const {
    // The parsed URL is dereferenced unchecked, so the path must be valid URL text with its
    // leading slash and any escapes in place; a raw space, for example, would leave nothing to
    // dereference.
    return URLRequest(*URL::withString(server.baseURL() + path));
  }

  // Starts `request` on `session` and waits (in real time, never moving virtual time) for it.
  std::shared_ptr<Completed> load(URLSession& session, const URLRequest& request) {
    // The task is a temporary that is dropped right after resume(), so this relies on a started
    // task running to its end without the caller holding it. The wait uses EXPECT because ASSERT
    // needs a function returning void; if the wait fails, the caller gets a record whose calls is
    // still 0.
    auto completed = std::make_shared<Completed>();
    session.dataTaskWithRequest(request, recordInto(completed))->resume();
    EXPECT_TRUE(env.runUntil([&] { return completed->calls > 0; }));
    return completed;
  }

  test::HttpTestServer server;
};

TEST_F(URLSessionTest, GetSendsTheHeadersAndDeliversTheAnswerOnTheDelegateQueue) {
  server.on("GET", "/v1/config",
            test::Response::json({{"code", 0}}, 201).withHeader("X-Trace", "t-1"));
  // The query must go out exactly as written: the server sees the raw "b=%2B", and only its
  // param() decodes that to "+". Decoding and re-encoding on the way could turn it into a bare
  // "+", which form decoding reads as a space.
  URLRequest get = request("/v1/config?a=1&b=%2B");
  get.setValue("tok", "access_token");
  get.setValue("en-US", "Accept-Language");

  const auto completed = load(URLSession::sharedSession(), get);
  ASSERT_EQ(completed->calls, 1);
  EXPECT_FALSE(completed->error.has_value());
  EXPECT_EQ(completed->queueLabel, URLSession::kDelegateQueueLabel);
  EXPECT_EQ(completed->data, "{\"code\":0}");
  ASSERT_TRUE(completed->response.has_value());
  EXPECT_EQ(completed->response->statusCode(), 201);
  EXPECT_EQ(completed->response->MIMEType(), "application/json");
  // Set as X-Trace and asked for as x-trace: the lookup must not depend on case.
  EXPECT_EQ(completed->response->valueForHTTPHeaderField("x-trace"), "t-1");
  EXPECT_EQ(completed->response->URL().absoluteString(), get.URL()->absoluteString());

  const auto sent = server.requestsTo("/v1/config");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].query, "a=1&b=%2B");
  EXPECT_EQ(sent[0].param("b"), "+");
  EXPECT_EQ(sent[0].header("access_token"), "tok");
  EXPECT_EQ(sent[0].header("Accept-Language"), "en-US");
  EXPECT_TRUE(sent[0].body.empty());
}

TEST_F(URLSessionTest, BodiesReachTheServerAsSentForEveryMethodThatCarriesOne) {
  for (const std::string method : {"POST", "PUT", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    // Forgets the previous round, so that the single request expected below is this method's own.
    server.clearRequests();
    server.on(method, "/echo", test::Response::text("ok"));
    URLRequest send = request("/echo");
    send.setHTTPMethod(method);
    send.setValue("application/x-www-form-urlencoded", "Content-Type");
    // 18 characters of form fields plus 3000 of padding make 3018 bytes, and the escapes must
    // arrive undecoded. Some HTTP clients announce larger bodies with an Expect header and wait
    // for a go-ahead; the last check of the loop makes sure none is sent.
    const std::string body = "a=1&b=%26%3D%2B&c=" + std::string(3000, 'x');
    send.setHTTPBody(body);

    const auto completed = load(URLSession::sharedSession(), send);
    EXPECT_EQ(completed->code(), 0);
    EXPECT_EQ(completed->data, "ok");
    const auto sent = server.requestsTo("/echo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, method);
    EXPECT_EQ(sent[0].body, body);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(sent[0].header("Expect").has_value());
  }
}

// One request after another, so that each takes the handle the one before it left: none carries
// over the method, body or fields of an earlier one.
TEST_F(URLSessionTest, EachRequestSendsOnlyItsOwnMethodBodyAndFields) {
  struct Step {
    std::string method;
    std::string body;
    bool withField;
    std::string answer;
  };
  // The order matters, since each step follows one whose leftovers would show. A GET after the
  // POST would reveal a kept body or X-Step field, a GET after the HEAD would come back without
  // data if the method stuck, and the DELETE and the last GET must go out without a body.
  const std::vector<Step> steps = {
      {"POST", "a=1", true, "ok"}, {"GET", "", false, "ok"},    {"HEAD", "", true, ""},
      {"GET", "", false, "ok"},    {"DELETE", "", false, "ok"}, {"PUT", "b=2", false, "ok"},
      {"GET", "", false, "ok"},
  };
  // HEAD has no entry of its own; its step expects empty data because an answer to HEAD carries no
  // body.
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    server.on(method, "/echo", test::Response::text("ok"));
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(std::to_string(i) + " " + step.method);
    server.clearRequests();
    URLRequest send = request("/echo");
    send.setHTTPMethod(step.method);
    // An empty string means that no body is set at all, not that an empty one is set.
    if (!step.body.empty()) send.setHTTPBody(step.body);
    if (step.withField) send.setValue("1", "X-Step");

    const auto completed = load(URLSession::sharedSession(), send);
    EXPECT_EQ(completed->code(), 0);
    EXPECT_EQ(completed->data, step.answer);
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, step.method);
    EXPECT_EQ(sent[0].body, step.body);
    EXPECT_EQ(sent[0].header("X-Step").has_value(), step.withField);
  }
}

TEST_F(URLSessionTest, HeadAndErrorStatusesAreAnswersNotErrors) {
  server.on("GET", "/missing", test::Response::text("no such thing", 404));
  const auto missing = load(URLSession::sharedSession(), request("/missing"));
  // A 404 is a completed exchange: error stays empty and both the status and the body are
  // delivered. Callers have to look at statusCode() themselves.
  EXPECT_FALSE(missing->error.has_value());
  EXPECT_EQ(missing->response->statusCode(), 404);
  EXPECT_EQ(missing->response->MIMEType(), "text/plain");
  EXPECT_EQ(missing->data, "no such thing");

  server.on("GET", "/empty", test::Response::empty(204));
  const auto empty = load(URLSession::sharedSession(), request("/empty"));
  EXPECT_EQ(empty->response->statusCode(), 204);
  // An answer without a body gives an empty string, not a missing one; data has no value when the
  // task fails, as the cancel test checks.
  EXPECT_EQ(empty->data, "");

  URLRequest head = request("/missing");
  head.setHTTPMethod("HEAD");
  const auto headed = load(URLSession::sharedSession(), head);
  EXPECT_FALSE(headed->error.has_value());
  EXPECT_EQ(headed->response->statusCode(), 404);
  EXPECT_EQ(headed->data, "");
}

TEST_F(URLSessionTest, RedirectsAreFollowedToTheLastAnswer) {
  server.on("GET", "/old", test::Response::empty(302).withHeader("Location", "/new?x=1"));
  server.on("GET", "/new", test::Response::text("moved here"));
  auto completed = std::make_shared<Completed>();
  // The task is kept here, unlike in load(), because its current and original requests are
  // compared after the redirect.
  auto task =
      URLSession::sharedSession().dataTaskWithRequest(request("/old"), recordInto(completed));
  task->resume();
  ASSERT_TRUE(env.runUntil([&] { return completed->calls > 0; }));
  EXPECT_EQ(completed->response->statusCode(), 200);
  EXPECT_EQ(completed->data, "moved here");
  // The relative Location is resolved against the URL that was asked. The response and
  // currentRequest() then name the last hop, while originalRequest() still names /old.
  EXPECT_EQ(completed->response->URL().absoluteString(), server.baseURL() + "/new?x=1");
  EXPECT_EQ(task->currentRequest().URL()->absoluteString(), server.baseURL() + "/new?x=1");
  EXPECT_EQ(task->originalRequest().URL()->path(), "/old");
  EXPECT_EQ(server.requestsTo("/new").size(), 1u);
}

// Each hop's method as the platform's URL loading sends it: 301 and 302 turn only a POST into a
// GET, 303 turns everything but GET and HEAD into one, 307 and 308 keep every method. A request
// that keeps its method keeps its body; one that becomes a GET loses both.
TEST_F(URLSessionTest, RedirectsKeepOrChangeTheMethodByTheirStatus) {
  struct Case {
    std::string method;
    int status;
    std::string expected;
  };
  std::vector<Case> cases;
  for (int status : {301, 302, 303, 307, 308}) {
    cases.push_back({"GET", status, "GET"});
    cases.push_back({"HEAD", status, "HEAD"});
    // The statuses up to 303 in this list are 301, 302 and 303, so a POST answered with 302
    // arrives as a GET and one answered with 307 stays a POST.
    cases.push_back({"POST", status, status <= 303 ? "GET" : "POST"});
    for (const char* custom : {"PUT", "PATCH", "DELETE"}) {
      // Only 303 rewrites these methods: a PUT answered with 302 is sent again as a PUT, with 303
      // as a GET.
      cases.push_back({custom, status, status == 303 ? "GET" : custom});
    }
  }
  const std::string body = "a=1&b=2";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + std::to_string(c.status));
    server.clearRequests();
    server.on(c.method, "/from", test::Response::redirect("/to?x=1", c.status));
    server.on(c.expected, "/to", test::Response::text("arrived"));
    URLRequest sent = request("/from");
    sent.setHTTPMethod(c.method);
    if (c.method != "GET" && c.method != "HEAD") {
      sent.setValue("application/x-www-form-urlencoded", "Content-Type");
      sent.setHTTPBody(body);
    }
    auto completed = std::make_shared<Completed>();
    auto task = URLSession::sharedSession().dataTaskWithRequest(sent, recordInto(completed));
    task->resume();
    ASSERT_TRUE(env.runUntil([&] { return completed->calls > 0; }));
    EXPECT_EQ(completed->code(), 0);
    ASSERT_TRUE(completed->response.has_value());
    EXPECT_EQ(completed->response->statusCode(), 200);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[1].method, c.expected);
    EXPECT_EQ(requests[1].path, "/to");
    // GET and HEAD keep their method too but had no body to begin with, hence the second
    // condition. For example, PUT with 308 keeps "a=1&b=2" and its Content-Type, PUT with 303
    // loses both, and GET with 301 has neither.
    const bool keepsBody = c.expected == c.method && !sent.HTTPBody().value_or("").empty();
    EXPECT_EQ(requests[1].body, keepsBody ? body : "");
    EXPECT_EQ(requests[1].header("Content-Type").has_value(), keepsBody);
    EXPECT_EQ(task->currentRequest().HTTPMethod(), c.expected);
    EXPECT_EQ(task->currentRequest().URL()->absoluteString(), server.baseURL() + "/to?x=1");
    EXPECT_EQ(task->originalRequest().HTTPMethod(), c.method);
  }
}

TEST_F(URLSessionTest, RedirectsStopAtTheLimit) {
  // /hop/0 -> /hop/1 -> ... -> /hop/n, which answers.
  const auto chain = [&](int redirects) {
    for (int hop = 0; hop < redirects; ++hop) {
      server.on("GET", "/hop/" + std::to_string(hop),
                test::Response::redirect("/hop/" + std::to_string(hop + 1), 302));
    }
    server.on("GET", "/hop/" + std::to_string(redirects), test::Response::text("end"));
  };
  chain(NetworkThread::kMaximumRedirects);
  const auto longest = load(URLSession::sharedSession(), request("/hop/0"));
  EXPECT_EQ(longest->code(), 0);
  EXPECT_EQ(longest->data, "end");
  // The first request plus 16 followed redirects, which fixes kMaximumRedirects at 16.
  EXPECT_EQ(server.requests().size(), 17u);

  server.clearRequests();
  // One hop longer: /hop/16, which answered "end" before, now redirects to /hop/17. The 17th
  // request still goes out and gets that redirect, but following it would be the 17th redirect, so
  // the task fails and /hop/17 is not asked.
  chain(NetworkThread::kMaximumRedirects + 1);
  const auto tooLong = load(URLSession::sharedSession(), request("/hop/0"));
  EXPECT_EQ(tooLong->code(), NSURLErrorHTTPTooManyRedirects);
  EXPECT_EQ(tooLong->error->localizedDescription(), "too many HTTP redirects");
  EXPECT_FALSE(tooLong->response.has_value());
  EXPECT_EQ(server.requests().size(), 17u);

  server.clearRequests();
  // A 307 keeps the POST and its body, so the same request repeats. The loop ends by the same
  // count of 17 requests and not sooner by noticing the repeated URL.
  server.on("POST", "/loop", test::Response::redirect("/loop", 307));
  URLRequest post = request("/loop");
  post.setHTTPMethod("POST");
  post.setHTTPBody("x=1");
  EXPECT_EQ(load(URLSession::sharedSession(), post)->code(), NSURLErrorHTTPTooManyRedirects);
  EXPECT_EQ(server.requests().size(), 17u);
}

TEST_F(URLSessionTest, ARedirectToAnotherSchemeIsUnsupported) {
  server.on("GET", "/away", test::Response::redirect("ftp://127.0.0.1/file"));
  const auto completed = load(URLSession::sharedSession(), request("/away"));
  EXPECT_EQ(completed->code(), NSURLErrorUnsupportedURL);
  // The failing URL is the redirect's target, not the /away that was asked for. The single
  // recorded request is the one to /away.
  EXPECT_EQ(completed->error->userInfo[NSURLErrorFailingURLStringErrorKey], "ftp://127.0.0.1/file");
  EXPECT_EQ(server.requests().size(), 1u);

  // Without a Location the redirect is the answer.
  server.on("GET", "/nowhere", test::Response::empty(302));
  const auto bare = load(URLSession::sharedSession(), request("/nowhere"));
  EXPECT_EQ(bare->code(), 0);
  EXPECT_EQ(bare->response->statusCode(), 302);
}

TEST_F(URLSessionTest, AnswersThatAreNoHTTPOrBreakOffAreTransportErrors) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t code;
  };
  // In the last case the head is valid but promises 100 bytes and only the 5 of "short" follow.
  // That counts as a lost connection, and the response already parsed is withheld from the
  // handler.
  const Case cases[] = {
      {"no HTTP at all", "HELLO", NSURLErrorBadServerResponse},
      {"a longer greeting", "SSH-2.0-OpenSSH_9.2\r\n", NSURLErrorBadServerResponse},
      {"a body shorter than it said",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Type: text/plain\r\n\r\nshort",
       NSURLErrorNetworkConnectionLost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    server.on("GET", "/odd", test::Response::raw(c.bytes));
    const auto completed = load(URLSession::sharedSession(), request("/odd"));
    EXPECT_EQ(completed->code(), c.code);
    EXPECT_FALSE(completed->response.has_value());
    // A broken answer must not lead to a second attempt.
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST_F(URLSessionTest, BodiesAreKeptUpToTheLimit) {
  const size_t limit = NetworkThread::kMaximumBodyBytes;
  // Raw answers, which the server does not compress (64 MiB would take it seconds).
  server.on("GET", "/limit",
            test::Response::raw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(limit) +
                                "\r\n\r\n" + std::string(limit, 'x')));
  // The limit is inclusive: a body of exactly this size is delivered whole, and one byte more is
  // an error.
  const auto atLimit = load(URLSession::sharedSession(), request("/limit"));
  EXPECT_EQ(atLimit->code(), 0);
  EXPECT_EQ(atLimit->data.value_or("").size(), limit);

  // Past it: said up front, or found while the chunks come.
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[32];
  // A chunk starts with its length in hexadecimal, so a limit of 64 MiB gives 4000001 here. The
  // data, a line end and a closing chunk of length 0 follow.
  std::snprintf(size, sizeof(size), "%zx\r\n", limit + 1);
  chunked += size;
  chunked += std::string(limit + 1, 'y');
  chunked += "\r\n0\r\n\r\n";
  const std::string cases[] = {
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(limit + 1) + "\r\n\r\n",
      std::move(chunked),
  };
  for (const auto& bytes : cases) {
    // Cut short because the chunked case holds more than the whole limit, and a failure message
    // would otherwise print it all.
    SCOPED_TRACE(bytes.substr(0, 60));
    server.on("GET", "/past", test::Response::raw(bytes));
    const auto past = load(URLSession::sharedSession(), request("/past"));
    EXPECT_EQ(past->code(), NSURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(past->error->localizedDescription(), "resource exceeds maximum size");
  }
}

TEST_F(URLSessionTest, CompletionRunsOnTheQueueTheCallerNames) {
  server.on("GET", "/q", test::Response::text("q"));
  const auto named = dispatch::Queue::serial("com.orvane.test.network");
  // The main queue is tried as well as a private one. load() pumps the environment while it waits,
  // so handlers posted to the main queue get their turn.
  for (const auto& queue : {named, dispatch::mainQueue()}) {
    auto session = URLSession::sessionWithConfiguration(URLSessionConfiguration(), nullptr, queue);
    const auto completed = load(*session, request("/q"));
    EXPECT_EQ(completed->queueLabel, queue.label());
    EXPECT_EQ(completed->data, "q");
  }
}

TEST_F(URLSessionTest, CancelCompletesOnceWithCancelled) {
  // A held answer stays back until releaseAll(), so the task is certain to be unanswered when it
  // is cancelled.
  server.on("GET", "/slow", test::Response::text("late").held());
  auto completed = std::make_shared<Completed>();
  auto task =
      URLSession::sharedSession().dataTaskWithRequest(request("/slow"), recordInto(completed));
  EXPECT_EQ(task->state(), URLSessionDataTask::State::Suspended);
  task->resume();
  EXPECT_EQ(task->state(), URLSessionDataTask::State::Running);
  // Waits until the request has reached the server, so that this cancels a load in progress and
  // not one still about to be sent.
  ASSERT_TRUE(server.waitForRequests(1, seconds(5)));
  task->cancel();
  // Repeating the cancel must change nothing; the count of 1 below covers both calls.
  task->cancel();
  EXPECT_EQ(task->state(), URLSessionDataTask::State::Canceling);
  EXPECT_EQ(completed->calls, 0);  // posted, not inline
  ASSERT_TRUE(env.runUntilIdle());
  EXPECT_EQ(completed->calls, 1);
  EXPECT_EQ(completed->code(), NSURLErrorCancelled);
  EXPECT_EQ(completed->error->domain, NSURLErrorDomain);
  EXPECT_EQ(completed->error->localizedDescription(), "cancelled");
  EXPECT_EQ(completed->error->userInfo[NSURLErrorFailingURLStringErrorKey],
            server.baseURL() + "/slow");
  EXPECT_FALSE(completed->data.has_value());
  EXPECT_EQ(task->state(), URLSessionDataTask::State::Completed);

  // Neither the answer that is now let go nor a cancel after completion may call the handler
  // again.
  server.releaseAll();
  task->cancel();
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(completed->calls, 1);

  // A task cancelled before it starts completes the same way.
  auto never = std::make_shared<Completed>();
  // Although resume() was never called, the handler still runs exactly once, so a caller can count
  // on hearing back from a cancelled task.
  URLSession::sharedSession().dataTaskWithRequest(request("/slow"), recordInto(never))->cancel();
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(never->calls, 1);
  EXPECT_EQ(never->code(), NSURLErrorCancelled);
}

TEST_F(URLSessionTest, AServerThatNeverAnswersTimesOutInVirtualTime) {
  server.on("GET", "/held", test::Response::text("never").held());
  URLRequest held = request("/held");
  held.setTimeoutInterval(15);
  auto completed = std::make_shared<Completed>();
  const auto realStart = std::chrono::steady_clock::now();
  URLSession::sharedSession().dataTaskWithRequest(held, recordInto(completed))->resume();
  // The request has to be with the server before virtual time moves, so that what runs out is the
  // wait for an answer.
  ASSERT_TRUE(server.waitForRequests(1, seconds(5)));

  // The 15 second limit is checked from both sides: nothing at 14, and the time-out at exactly 14
  // + 1 = 15.
  env.advance(seconds(14));
  EXPECT_EQ(completed->calls, 0);
  env.advance(seconds(1));
  ASSERT_EQ(completed->calls, 1);
  EXPECT_EQ(completed->code(), NSURLErrorTimedOut);
  EXPECT_EQ(completed->error->localizedDescription(), "The request timed out.");
  // Passing in under 5 real seconds shows that the 15 seconds were virtual.
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, seconds(5));
}

TEST_F(URLSessionTest, TheConfigurationTimeOutAndHeadersApplyToRequestsWithoutTheirOwn) {
  server.on("GET", "/held", test::Response::text("never").held());
  URLSessionConfiguration configuration;
  configuration.setTimeoutIntervalForRequest(3);
  HTTPHeaderFields extra;
  extra.set("X-Client", "orvane");
  extra.set("Accept-Language", "zh-Hans");
  configuration.setHTTPAdditionalHeaders(extra);
  auto session = URLSession::sessionWithConfiguration(configuration);

  URLRequest held = request("/held");
  // Both the configuration and the request set this field, spelled in different case. The
  // request's "en" must win over "zh-Hans" and go out as one field.
  held.setValue("en", "accept-language");
  auto completed = std::make_shared<Completed>();
  auto task = session->dataTaskWithRequest(held, recordInto(completed));
  // The configuration is merged when the task is created, before resume(). Only currentRequest()
  // shows the result; originalRequest() stays as the caller made it.
  EXPECT_EQ(task->currentRequest().timeoutInterval(), 3);
  EXPECT_FALSE(task->originalRequest().valueForHTTPHeaderField("X-Client").has_value());
  task->resume();
  ASSERT_TRUE(server.waitForRequests(1, seconds(5)));
  env.advance(seconds(3));
  EXPECT_EQ(completed->code(), NSURLErrorTimedOut);

  const auto sent = server.requestsTo("/held");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("X-Client"), "orvane");
  EXPECT_EQ(sent[0].header("Accept-Language"), "en");
}

TEST_F(URLSessionTest, TransportFailuresCarryThePlatformCodes) {
  server.on("GET", "/drop", test::Response::dropped());
  const auto dropped = load(URLSession::sharedSession(), request("/drop"));
  EXPECT_EQ(dropped->code(), NSURLErrorNetworkConnectionLost);
  EXPECT_EQ(dropped->error->localizedDescription(), "The network connection was lost.");
  EXPECT_FALSE(dropped->response.has_value());

  // Built while the server still runs, because request() takes its address from it. After stop()
  // nothing listens there, and the connection is refused.
  const URLRequest refusedRequest = request("/anything");
  server.stop();
  const auto refused = load(URLSession::sharedSession(), refusedRequest);
  EXPECT_EQ(refused->code(), NSURLErrorCannotConnectToHost);
  EXPECT_EQ(refused->error->localizedDescription(), "Could not connect to the server.");
  EXPECT_EQ(refused->error->userInfo[NSURLErrorFailingURLStringErrorKey],
            refusedRequest.URL()->absoluteString());
}

TEST_F(URLSessionTest, RequestsThatCannotBeSentFailAtOnceWithoutTheNetwork) {
  struct Case {
    std::optional<std::string> url;
    std::string method;
    int64_t code;
  };
  // The first three have no scheme that can be loaded, or no URL at all. The fourth is http with
  // an empty host, and the last has a good URL but a method with a space in it, which cannot stand
  // in a request line; both of these are reported as a bad URL.
  const Case cases[] = {
      {"ftp://127.0.0.1/x", "GET", NSURLErrorUnsupportedURL},
      {"mailto:a@b.c", "GET", NSURLErrorUnsupportedURL},
      {{}, "GET", NSURLErrorUnsupportedURL},
      {"http:///x", "GET", NSURLErrorBadURL},
      {"http://127.0.0.1/x", "GET X", NSURLErrorBadURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.value_or("(none)"));
    URLRequest bad;
    if (c.url) bad.setURL(URL::withString(*c.url));
    bad.setHTTPMethod(c.method);
    auto completed = std::make_shared<Completed>();
    URLSession::sharedSession().dataTaskWithRequest(bad, recordInto(completed))->resume();
    // Even a failure known at once is posted, so the handler does not run inside resume().
    EXPECT_EQ(completed->calls, 0);
    EXPECT_TRUE(env.runUntilIdle());
    EXPECT_EQ(completed->code(), c.code);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionTest, AForcedOfflinePathFailsNewTasksWithNotConnected) {
  // Replaces the path that SetUp forced.
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  auto completed = std::make_shared<Completed>();
  URLSession::sharedSession().dataTaskWithRequest(request("/x"), recordInto(completed))->resume();
  EXPECT_EQ(completed->calls, 0);
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(completed->code(), NSURLErrorNotConnectedToInternet);
  EXPECT_EQ(completed->error->localizedDescription(),
            "The Internet connection appears to be offline.");

  // A cellular path counts as connected too. The same shared session recovers without being
  // rebuilt, so an earlier offline failure does not stick to it.
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Cellular));
  server.on("GET", "/x", test::Response::text("back"));
  EXPECT_EQ(load(URLSession::sharedSession(), request("/x"))->data, "back");
}

TEST_F(URLSessionTest, AnUnresolvableHostCannotBeFound) {
  // The .invalid top-level domain is reserved and never resolves, so this name is sure to have no
  // address.
  URLRequest nowhere(*URL::withString("http://nonexistent.invalid/"));
  nowhere.setTimeoutInterval(5);
  auto completed = std::make_shared<Completed>();
  URLSession::sharedSession().dataTaskWithRequest(nowhere, recordInto(completed))->resume();
  // The result is left unchecked on purpose: a resolver without a network may stay silent, and the
  // branch below handles that.
  env.runUntil([&] { return completed->calls > 0; }, seconds(3));
  if (completed->calls == 0) {
    // Lets the request's own 5 second time-out pass, so that the task is not left waiting when the
    // test is skipped.
    env.advance(seconds(5));
    GTEST_SKIP() << "this host's resolver does not answer without the network";
  }
  EXPECT_EQ(completed->code(), NSURLErrorCannotFindHost);
  EXPECT_EQ(completed->error->localizedDescription(),
            "A server with the specified hostname could not be found.");
}

TEST_F(URLSessionTest, TasksAreNumberedInOrderAndKeepTheirRequests) {
  server.on("GET", "/n", test::Response::text("n"));
  auto& session = URLSession::sharedSession();
  // Without a handler the outcome is read from the task itself: its state, response and error.
  auto first = session.dataTaskWithRequest(request("/n"));
  auto second = session.dataTaskWithRequest(request("/n"));
  EXPECT_LT(first->taskIdentifier(), second->taskIdentifier());
  EXPECT_FALSE(first->response().has_value());
  first->resume();
  // A second resume() must not send the request again. The one request counted at the end is from
  // this task, as the other is cancelled before it starts.
  first->resume();
  ASSERT_TRUE(env.runUntil([&] { return first->state() == URLSessionDataTask::State::Completed; }));
  ASSERT_TRUE(first->response().has_value());
  EXPECT_EQ(first->response()->statusCode(), 200);
  EXPECT_FALSE(first->error().has_value());
  EXPECT_EQ(first->originalRequest().URL()->path(), "/n");
  second->cancel();
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(server.requestsTo("/n").size(), 1u);
}

// Writes both kinds of callback into one list, so that their relative order can be compared. A
// completion reads "complete <task identifier> <error code>" with 0 for success, and the
// invalidation reads "invalid".
class RecordingDelegate : public URLSessionDelegate {
 public:
  void didCompleteWithError(URLSession&, URLSessionDataTask& task,
                            const std::optional<Error>& error) override {
    events.push_back("complete " + std::to_string(task.taskIdentifier()) + " " +
                     std::to_string(error ? error->code : 0));
  }
  void didBecomeInvalidWithError(URLSession&, const std::optional<Error>&) override {
    events.push_back("invalid");
  }
  std::vector<std::string> events;
};

TEST_F(URLSessionTest, TheDelegateHearsEachCompletionAfterItsHandlerAndTheInvalidation) {
  server.on("GET", "/ok", test::Response::text("ok"));
  server.on("GET", "/held", test::Response::text("never").held());
  auto delegate = std::make_shared<RecordingDelegate>();
  auto session = URLSession::sessionWithConfiguration(URLSessionConfiguration(), delegate, {});

  auto order = std::make_shared<std::vector<std::string>>();
  auto ok = session->dataTaskWithRequest(
      request("/ok"), [&, order](auto, auto, auto) { order->push_back("handler"); });
  ok->resume();
  ASSERT_TRUE(env.runUntil([&] { return delegate->events.size() == 1; }));
  // The wait ends on the delegate's event, and the handler has already left its mark by then.
  EXPECT_EQ(*order, std::vector<std::string>{"handler"});
  EXPECT_EQ(delegate->events[0], "complete " + std::to_string(ok->taskIdentifier()) + " 0");

  auto held = session->dataTaskWithRequest(request("/held"));
  held->resume();
  // The count covers all requests of this test, so the second is /held after /ok.
  ASSERT_TRUE(server.waitForRequests(2, seconds(5)));
  session->invalidateAndCancel();
  ASSERT_TRUE(env.runUntilIdle());
  // The cancelled task is reported before the invalidation, which comes last; -999 is
  // NSURLErrorCancelled.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{
                "complete " + std::to_string(ok->taskIdentifier()) + " 0",
                "complete " + std::to_string(held->taskIdentifier()) + " -999", "invalid"}));
  // An invalidated session lets go of its delegate.
  EXPECT_EQ(session->delegate(), nullptr);

  auto late = std::make_shared<Completed>();
  // A task made on an invalidated session still completes, as cancelled, so its caller is not left
  // waiting.
  session->dataTaskWithRequest(request("/ok"), recordInto(late))->resume();
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(late->code(), NSURLErrorCancelled);
}

TEST_F(URLSessionTest, FinishTasksAndInvalidateLetsRunningTasksFinish) {
  server.on("GET", "/held", test::Response::text("done").held());
  auto delegate = std::make_shared<RecordingDelegate>();
  auto session = URLSession::sessionWithConfiguration(URLSessionConfiguration(), delegate, {});
  auto completed = std::make_shared<Completed>();
  session->dataTaskWithRequest(request("/held"), recordInto(completed))->resume();
  ASSERT_TRUE(server.waitForRequests(1, seconds(5)));
  session->finishTasksAndInvalidate();
  // The running task holds the invalidation back: no event appears until the server lets the
  // answer go, and then the completion comes before "invalid".
  EXPECT_EQ(completed->calls, 0);
  EXPECT_TRUE(delegate->events.empty());
  server.releaseAll();
  ASSERT_TRUE(env.runUntil([&] { return delegate->events.size() == 2; }));
  EXPECT_EQ(completed->data, "done");
  EXPECT_EQ(delegate->events.back(), "invalid");
}

TEST_F(URLSessionTest, SuccessfulGetsAreCachedAndRemoveAllForgetsThem) {
  int served = 0;
  // Each answer from the server has a new number, so the text shows where it came from: a repeated
  // "v1" is the cache, a higher number is the network.
  server.on("GET", "/cached", [&served](const test::RecordedRequest&) {
    return test::Response::text("v" + std::to_string(++served));
  });
  server.on("GET", "/nostore",
            test::Response::text("secret").withHeader("Cache-Control", "no-store"));
  URLCache& cache = URLCache::sharedURLCache();
  // The cache is shared by the whole process, so it is emptied before its contents are measured.
  cache.removeAllCachedResponses();

  EXPECT_EQ(load(URLSession::sharedSession(), request("/cached"))->data, "v1");
  EXPECT_GT(cache.currentMemoryUsage(), 0);
  URLRequest fromCache = request("/cached");
  fromCache.setCachePolicy(NSURLRequestReturnCacheDataElseLoad);
  EXPECT_EQ(load(URLSession::sharedSession(), fromCache)->data, "v1");
  EXPECT_EQ(load(URLSession::sharedSession(), request("/cached"))->data, "v2");  // protocol policy

  cache.removeAllCachedResponses();
  EXPECT_EQ(cache.currentMemoryUsage(), 0);
  // The same cache-first request that gave "v1" now finds nothing stored and falls back to
  // loading, which is the server's third answer.
  EXPECT_EQ(load(URLSession::sharedSession(), fromCache)->data, "v3");

  load(URLSession::sharedSession(), request("/nostore"));
  URLRequest onlyCache = request("/nostore");
  // This policy never goes to the network, so a missing entry becomes an error. That makes it a
  // direct test that the no-store answer was not kept.
  onlyCache.setCachePolicy(NSURLRequestReturnCacheDataDontLoad);
  EXPECT_EQ(load(URLSession::sharedSession(), onlyCache)->code(), NSURLErrorResourceUnavailable);

  URLSessionConfiguration uncached;
  // With a null cache the session stores nothing, so even the cacheable answer leaves the shared
  // cache's usage at 0.
  uncached.setURLCache(nullptr);
  auto session = URLSession::sessionWithConfiguration(uncached);
  cache.removeAllCachedResponses();
  load(*session, request("/cached"));
  EXPECT_EQ(cache.currentMemoryUsage(), 0);
}

}  // namespace
}  // namespace orvane::platform
