/*
 * Runs the session manager against a local HTTP server and checks both ends: what the server
 * received and what the callbacks were given. Most tests register an answer for a path, send
 * through the fixture's call helper, which runs the test environment until a callback arrives, and
 * then read the recorded requests. The later tests read the environment's log to check what a dump
 * shows, and the last two exercise QWNetworkUtils directly, without a server.
 */
#include "sdk/foundation/net/QWHTTPSessionManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/base/Description.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/NetworkThread.h"
#include "sdk/foundation/net/QWJSONResponseSerializer.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/NetTestSupport.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;

// What the callbacks saw. After a failure succeeded stays false and object stays empty; after a
// success error keeps its default value. An empty object with succeeded set means an answer
// without a body.
struct Outcome {
  int calls = 0;
  bool succeeded = false;
  bool onMainThread = false;
  bool hadTask = false;
  std::optional<Json> object;
  Error error;
};

class QWHTTPSessionManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    env.scheduler().setSettlePeriod(milliseconds(50));
    ASSERT_TRUE(server.start());
    // The server must be started first, since its address becomes the manager's base URL.
    manager = std::make_shared<QWHTTPSessionManager>(platform::URL::withString(server.baseURL()));
  }
  // Runs before the fixture's members are destroyed, so the server and the manager still exist
  // while the network thread shuts down.
  void TearDown() override { platform::NetworkThread::shutdown(); }

  // Sends one request and waits for its callback. A relative url is resolved against the test
  // server, an absolute one is used as given.
  std::shared_ptr<Outcome> call(const std::string& method, const std::string& url,
                                const Json& parameters, const Json& headers = Json::object()) {
    // Shared with both callbacks, so one that arrives after the wait has given up still writes to
    // live memory.
    auto outcome = std::make_shared<Outcome>();
    auto task = manager->dataTaskWithHTTPMethod(
        method, url, parameters, headers,
        [outcome](const auto& task, const std::optional<Json>& object) {
          ++outcome->calls;
          outcome->succeeded = true;
          outcome->hadTask = task != nullptr;
          outcome->onMainThread = platform::dispatch::isMainThread();
          outcome->object = object;
        },
        [outcome](const auto& task, const Error& error) {
          ++outcome->calls;
          outcome->hadTask = task != nullptr;
          outcome->onMainThread = platform::dispatch::isMainThread();
          outcome->error = error;
        });
    EXPECT_TRUE(env.runUntil([&] { return outcome->calls > 0; }));
    return outcome;
  }

  test::HttpTestServer server;
  std::shared_ptr<QWHTTPSessionManager> manager;
};

TEST_F(QWHTTPSessionManagerTest, GetEncodesEveryValueStrictlySoTheServerReadsItBackUnchanged) {
  server.on("GET", "/search", test::Response::json({{"ok", true}}));
  // The first value holds the characters that have a meaning of their own in a query, the second a
  // space and multi-byte text, and the last two are not strings.
  const Json parameters = {{"q", "a&b=c+d/e?f"}, {"name", "张 三"}, {"n", 3}, {"flag", true}};

  const auto outcome = call("GET", "search?lang=en", parameters);
  ASSERT_TRUE(outcome->succeeded);
  EXPECT_TRUE(outcome->onMainThread);
  EXPECT_TRUE(outcome->hadTask);
  EXPECT_TRUE(sameJson(*outcome->object, {{"ok", true}}));

  const auto sent = server.requestsTo("/search");
  ASSERT_EQ(sent.size(), 1u);
  // The query already in the URL comes first and the parameters follow in the order they were
  // written. Each reserved character is escaped ("&" as %26, "+" as %2B), a space becomes %20 and
  // true becomes 1.
  EXPECT_EQ(sent[0].query, "lang=en&q=a%26b%3Dc%2Bd%2Fe%3Ff&name=%E5%BC%A0%20%E4%B8%89&n=3&flag=1");
  // httplib's own decoder (which reads "+" as a space) gets every value back as it was.
  EXPECT_EQ(sent[0].param("q"), "a&b=c+d/e?f");
  EXPECT_EQ(sent[0].param("name"), "张 三");
  EXPECT_EQ(sent[0].param("lang"), "en");
  EXPECT_TRUE(sent[0].body.empty());
}

TEST_F(QWHTTPSessionManagerTest, FormBodiesForEveryMethodButGet) {
  // The manager starts with the JSON serializer, which would send these dictionaries as JSON text,
  // so the form serializer has to be installed first.
  manager->setRequestSerializer(QWHTTPRequestSerializer::serializer());
  for (const std::string method : {"POST", "PUT", "DELETE", "PATCH"}) {
    SCOPED_TRACE(method);
    // Each round must begin with an empty record, or the count of one request below would fail
    // from the second method on.
    server.clearRequests();
    server.on(method, "/form", test::Response::json({{"code", 0}}));
    const auto outcome =
        call(method, server.baseURL() + "/form", {{"v", "a&b=c+d/e?f"}, {"k", "x y"}});
    EXPECT_TRUE(outcome->succeeded);
    const auto sent = server.requestsTo("/form");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].query.empty()) << "parameters never go into the query";
    EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const auto pairs = test::decodeForm(sent[0].body);
    ASSERT_EQ(pairs.size(), 2u);
    // Decoding the body gives the pairs back in the order the caller wrote them, with reserved
    // characters and the space intact.
    EXPECT_EQ(pairs[0], std::make_pair(std::string("v"), std::string("a&b=c+d/e?f")));
    EXPECT_EQ(pairs[1], std::make_pair(std::string("k"), std::string("x y")));
  }
}

TEST_F(QWHTTPSessionManagerTest, NullValuesAreSentAsEmptyValuesInQueriesAndForms) {
  manager->setRequestSerializer(QWHTTPRequestSerializer::serializer());
  for (const std::string method : {"GET", "POST"}) {
    SCOPED_TRACE(method);
    server.clearRequests();
    server.on(method, "/nulls", test::Response::json({{"code", 0}}));
    EXPECT_TRUE(call(method, "/nulls", {{"a", nullptr}, {"b", "x"}})->succeeded);
    const auto sent = server.requestsTo("/nulls");
    ASSERT_EQ(sent.size(), 1u);
    // The null member keeps its name and gets an empty value instead of being left out. The same
    // text lands in the query for GET and in the body for POST.
    EXPECT_EQ(method == "GET" ? sent[0].query : sent[0].body, "a=&b=x");
  }
}

TEST_F(QWHTTPSessionManagerTest, JsonSerializerPostsTheParametersAsJsonWithCallerHeaders) {
  server.on("POST", "/json", test::Response::json({{"code", 0}}));
  // "b" stands before "a" so that a serializer that sorted the names would fail the body
  // comparison, and the nested null must be sent as null.
  const Json body = {{"b", 2}, {"a", {1, "two"}}, {"nested", {{"x", nullptr}}}};

  // The number 5 is not a string, so the manager skips that header while still setting X-Trace.
  const auto outcome = call("POST", "/json", body, {{"X-Trace", "t-1"}, {"ignored", 5}});
  EXPECT_TRUE(outcome->succeeded);
  const auto sent = server.requestsTo("/json");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("X-Trace"), "t-1");
  EXPECT_FALSE(sent[0].header("ignored").has_value());
  EXPECT_EQ(sent[0].body, body.dump()) << "members in the caller's order";
}

TEST_F(QWHTTPSessionManagerTest, AnswersAreJudgedByStatusContentTypeAndBody) {
  struct Case {
    const char* name;
    test::Response answer;
    bool succeeds;
    int64_t code;
    std::string message;
  };
  // The order of the checks shows here: 404 fails although its body is good JSON, and 503 is
  // reported by its status although "oops" is not JSON. The scalar 42 is valid JSON text but is
  // refused because it is neither a dictionary nor an array.
  const Case cases[] = {
      {"json", test::Response::json({{"a", 1}}), true, 0, ""},
      {"empty200", test::Response::empty(200), true, 0, ""},
      {"notFound", test::Response::json({{"code", 404}}, 404), false, 404,
       "unacceptable status code: 404"},
      {"serverError", test::Response::text("oops", 503), false, 503,
       "unacceptable status code: 503"},
      {"xml",
       [] {
         test::Response r = test::Response::text("<a/>");
         r.contentType = "application/xml";
         return r;
       }(),
       false, -1002, "unacceptable content type: application/xml"},
      {"malformed", test::Response::text("{\"a\":"), false, -1002, "JSON deserialization failed"},
      {"scalar", test::Response::text("42"), false, -1002, "JSON deserialization failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("/") + c.name;
    server.on("GET", path, c.answer);
    // Null parameters add no query, so the path is requested exactly as registered.
    const auto outcome = call("GET", path, nullptr);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->succeeded, c.succeeds);
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_TRUE(outcome->hadTask);
    if (c.succeeds) {
      // An empty 200 answer is a success that delivers no object; the other success delivers one.
      EXPECT_EQ(outcome->object.has_value(), std::string(c.name) != "empty200");
    } else {
      EXPECT_EQ(outcome->error.domain, QWNetworkErrorDomain);
      EXPECT_EQ(outcome->error.code, c.code);
      EXPECT_EQ(outcome->error.localizedDescription(), c.message);
    }
  }
  // Every finished task, failed or not, must have given up its delegate entry, otherwise entries
  // would pile up over the manager's life.
  EXPECT_EQ(manager->taskDelegateCount(), 0u);
}

TEST_F(QWHTTPSessionManagerTest, NullMembersAreDroppedAtTheTopLevelOnlyWhenAsked) {
  server.on("GET", "/nulls", test::Response::json({{"a", nullptr}, {"b", {{"c", nullptr}}}}));
  auto serializer = QWJSONResponseSerializer::serializer();
  serializer->setRemovesKeysWithNullValues(true);
  manager->setResponseSerializer(serializer);
  const auto outcome = call("GET", "/nulls", nullptr);
  ASSERT_TRUE(outcome->succeeded);
  // The top-level "a" is gone, but "c" one level down keeps its null, because the removal does not
  // descend into members.
  EXPECT_EQ(outcome->object->dump(), R"({"b":{"c":null}})");
}

TEST_F(QWHTTPSessionManagerTest, AnUnbuildableRequestFailsOnTheMainQueueWithoutATask) {
  auto outcome = std::make_shared<Outcome>();
  // The space in the host makes the URL invalid. As the text begins with "http" it is not resolved
  // against the base, and the request serializer is the one to refuse it.
  auto task =
      manager->dataTaskWithHTTPMethod("GET", "http://exa mple.com/x", nullptr, Json::object(),
                                      nullptr, [outcome](const auto& task, const Error& error) {
                                        ++outcome->calls;
                                        outcome->hadTask = task != nullptr;
                                        outcome->onMainThread = platform::dispatch::isMainThread();
                                        outcome->error = error;
                                      });
  EXPECT_EQ(task, nullptr);
  // The failure is only queued at this point; it runs once the environment is run below.
  EXPECT_EQ(outcome->calls, 0) << "never inline";
  env.runUntilIdle();
  ASSERT_EQ(outcome->calls, 1);
  EXPECT_FALSE(outcome->hadTask);
  EXPECT_TRUE(outcome->onMainThread);
  EXPECT_EQ(outcome->error.code, -1000);
  EXPECT_EQ(outcome->error.localizedDescription(), "Invalid URL");

  // NaN has no JSON form, so this request fails while its body is being built.
  const auto bad = call("POST", "/json", Json{{"v", std::nan("")}});
  EXPECT_EQ(bad->error.code, -1002);
  EXPECT_EQ(bad->error.localizedDescription(), "JSON serialization failed");
  // Neither failure may reach the network, so the server has recorded nothing.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(QWHTTPSessionManagerTest, UrlsResolveAgainstTheBaseUnlessAbsolute) {
  auto base = std::make_shared<QWHTTPSessionManager>(platform::URL::withString("https://h/v1/"));
  EXPECT_EQ(base->URLStringWithPath("api/x"), "https://h/v1/api/x");
  // A leading slash drops the base's own path, so /v1/ disappears from the result.
  EXPECT_EQ(base->URLStringWithPath("/p"), "https://h/p");
  EXPECT_EQ(base->URLStringWithPath("http://other/q"), "http://other/q");
  // Without a base URL even a relative path comes back as given.
  EXPECT_EQ(QWHTTPSessionManager::manager()->URLStringWithPath("api/x"), "api/x");
}

TEST_F(QWHTTPSessionManagerTest, DumpsOnlyWhileLoggingIsOnAndNeverShowASecret) {
  server.on("POST", "/login",
            test::Response::json({{"data", {{"access_token", "srv-secret-0123456789"}}}}));
  const Json parameters = {
      {"password", "hunter2-hunter2"}, {"appKey", "k-0123456789abcdef"}, {"user", "bob"}};
  const Json headers = {{"access_token", "tok-0123456789abcdef"}};

  // The same call is made with logging off and then on, so the flag alone accounts for the
  // difference in the log.
  call("POST", "/login", parameters, headers);
  for (const auto& line : env.log().lines()) EXPECT_EQ(line.find("[QWNetwork]"), std::string::npos);

  manager->setLoggingEnabled(true);
  call("POST", "/login", parameters, headers);
  const auto lines = env.log().lines();
  std::string dump;
  for (const auto& line : lines) {
    // Only the lines with the network prefix are gathered, which keeps other log output out of the
    // searches below.
    if (line.starts_with("[QWNetwork] ")) dump += line + "\n";
  }
  for (const char* expected : {"=== Request Start ===", "Method: POST", "URL: ", "Parameters: ",
                               "Headers: ", "=== Request End ===", "=== Response Start ===",
                               "Status Code: 200", "Response Object: ", "=== Response End ==="}) {
    EXPECT_NE(dump.find(expected), std::string::npos) << expected;
  }
  EXPECT_NE(dump.find("\"user\":\"bob\""), std::string::npos);
  // A masked value is replaced by a summary that starts with its length, so "len=" proves that
  // masking took place and that the members were not simply left out.
  EXPECT_NE(dump.find("len="), std::string::npos);
  // One value for each route into the log: two parameters, a header and the server's answer. A
  // summary may show six leading characters, so "hunter" can appear, but the seven characters of
  // "hunter2" must not.
  for (const char* secret :
       {"hunter2", "k-0123456789abcdef", "tok-0123456789abcdef", "srv-secret-0123456789"}) {
    EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
  }
}

TEST_F(QWHTTPSessionManagerTest, DumpsCutLargeValuesWhileCallersGetThemWhole) {
  const Json answer = {{"blob", std::string(8 * 1024 * 1024, 'a')}, {"n", 1}};  // 8 MiB
  server.on("POST", "/big", test::Response::json(answer));
  const Json parameters = {{"p", std::string(10000, 'p')}};
  manager->setLoggingEnabled(true);
  const auto outcome = call("POST", "/big", parameters);
  ASSERT_TRUE(outcome->succeeded);
  // Comparing inside EXPECT_TRUE keeps a failure message short; EXPECT_EQ would print both values,
  // megabytes of text.
  EXPECT_TRUE(outcome->object == answer) << "the whole answer";
  ASSERT_EQ(server.requestsTo("/big").size(), 1u);
  EXPECT_TRUE(server.requestsTo("/big")[0].body == parameters.dump()) << "the whole body";

  std::string responseLine;
  std::string parametersLine;
  for (const auto& line : env.log().lines()) {
    if (!line.starts_with("[QWNetwork] ")) continue;
    // The extra 200 bytes leave room for the prefix, the label and the closing note around the cut
    // text.
    EXPECT_LE(line.size(), QWNetworkUtils::kDumpLimit + 200) << line.substr(0, 80);
    if (line.find("Response Object: ") != std::string::npos) responseLine = line;
    if (line.find("Parameters: ") != std::string::npos) parametersLine = line;
  }
  const std::string answerText = answer.dump();
  EXPECT_NE(responseLine.find("Response Object: " + answerText.substr(0, 100)), std::string::npos);
  // The note gives the size of the whole text, not of the part shown: 8388608 letters and 17 bytes
  // of JSON around them make 8388625.
  EXPECT_TRUE(responseLine.ends_with("…(" + std::to_string(answerText.size()) + " bytes in all)"))
      << responseLine.substr(responseLine.size() - 80);
  // Likewise 10000 letters and the 8 bytes of {"p":""} make 10008.
  EXPECT_TRUE(
      parametersLine.ends_with("…(" + std::to_string(parameters.dump().size()) + " bytes in all)"));
}

TEST(QWNetworkUtilsTest, DumpsAreCutAtTheLimitOnACharacterBoundary) {
  const size_t limit = QWNetworkUtils::kDumpLimit;
  // A text of exactly the limit is not cut and gets no note; one byte more brings both.
  EXPECT_EQ(QWNetworkUtils::cutForDump(std::string(limit, 'a')), std::string(limit, 'a'));
  EXPECT_EQ(QWNetworkUtils::cutForDump(std::string(limit + 1, 'a')),
            std::string(limit, 'a') + "…(" + std::to_string(limit + 1) + " bytes in all)");
  // "中" is three bytes: one that would be cut in half is left out whole.
  EXPECT_EQ(QWNetworkUtils::cutForDump(std::string(limit - 1, 'a') + "中"),
            std::string(limit - 1, 'a') + "…(" + std::to_string(limit + 2) + " bytes in all)");
  // Here the three-byte character ends exactly at the limit and is kept, and only the "b" after it
  // is cut.
  EXPECT_EQ(QWNetworkUtils::cutForDump(std::string(limit - 3, 'a') + "中b"),
            std::string(limit - 3, 'a') + "中…(" + std::to_string(limit + 1) + " bytes in all)");
  EXPECT_EQ(QWNetworkUtils::cutForDump(""), "");
}

TEST(QWNetworkUtilsTest, SecretNamesAndRedaction) {
  // Case does not matter, and a sensitive word at the end of a longer name is enough, as in
  // refreshToken or IOS_UUID.
  for (const char* name :
       {"access_token", "Authorization", "FCM_TOKEN", "token", "Password", "refreshToken",
        "api_key", "signKey", "uuid", "device_uuid", "IOS_UUID"}) {
    EXPECT_TRUE(QWNetworkUtils::isSensitiveKey(name)) << name;
  }
  // A sensitive word at the start is not enough: "keyboard" begins with "key", and the plurals
  // carry one letter too many.
  for (const char* name : {"user", "keyboard", "tokens", "uuids", "user_id"}) {
    EXPECT_FALSE(QWNetworkUtils::isSensitiveKey(name)) << name;
  }
  const Json redacted =
      QWNetworkUtils::redactedForLogging({{"list", {{{"token", "abcdefghijklmnopqrst"}}}}});
  // Redaction reaches through the array into its dictionary. Of the 20 letters the first six and
  // the last four remain.
  EXPECT_EQ(redacted["list"][0]["token"], "len=20,prefix=abcdef,suffix=qrst");
  // The three-letter value is too short to show any part, so only its length is given. The
  // fragment is not counted as part of the value and stays in place.
  EXPECT_EQ(QWNetworkUtils::redactedURLForLogging("http://h/p?a=1&access_token=abc#f"),
            "http://h/p?a=1&access_token=len=3,prefix=,suffix=#f");
  EXPECT_EQ(QWNetworkUtils::urlDecode(QWNetworkUtils::urlEncode("a&b=c+d/e?f")), "a&b=c+d/e?f");
  EXPECT_EQ(QWNetworkUtils::urlEncode(std::nullopt), "");
  // A malformed escape empties the whole result instead of passing through as text.
  EXPECT_EQ(QWNetworkUtils::urlDecode(std::string("%zz")), "");
  EXPECT_EQ(QWNetworkUtils::jsonStringFromObject(Json(3)), "");
  EXPECT_FALSE(QWNetworkUtils::objectFromJsonString("[1,").has_value());
  // The brackets are balanced, so it is the depth of 600 levels that gets this text refused.
  EXPECT_FALSE(QWNetworkUtils::objectFromJsonString(std::string(600, '[') + std::string(600, ']'))
                   .has_value());
}

}  // namespace
}  // namespace orvane
