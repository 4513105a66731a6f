// orvane-devserver as a program: its command line, its address, its keys from the environment,
// clear answers to bad requests, and its end on a signal.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/JsonDepth.h"
#include "sdk/foundation/api/LXHTTPSignatureManager.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "testing/TestEnvironment.h"
#include "testing/support/ChildProcessTestSupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildSignKey = "ChildSignKey-16c";

class DevServerProgramTest : public test::OrvaneTest {
 protected:
  fs::path file(const std::string& name) const { return env.dataDirectory() / name; }

  // The server started on a free port with `arguments`; its base address, or "" when it did not
  // print one.
  std::string startChild(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), {"--port", "0"});
    child = std::make_unique<test::ChildProcess>(
        ORVANE_DEVSERVER_BINARY, arguments, file("devserver.err"),
        std::map<std::string, std::string>{{"ORVANE_EVENT_SIGN_KEY", kChildSignKey}});
    return child->firstLine();
  }

  static httplib::Client clientFor(const std::string& base) {
    const auto colon = base.rfind(':');
    httplib::Client client("127.0.0.1", std::stoi(base.substr(colon + 1)));
    client.set_read_timeout(5, 0);
    return client;
  }

  int run(const std::vector<std::string>& arguments, std::string& errors) {
    test::ChildProcess program(ORVANE_DEVSERVER_BINARY, arguments, file("run.err"));
    const int status = program.wait();
    errors = program.errors() + program.output();
    return status;
  }

  std::unique_ptr<test::ChildProcess> child;
};

TEST_F(DevServerProgramTest, HelpAndUnusableCommandLines) {
  test::ChildProcess help(ORVANE_DEVSERVER_BINARY, {"--help"}, file("help.err"));
  EXPECT_EQ(help.wait(), 0);
  EXPECT_EQ(help.output().rfind("Usage: orvane-devserver", 0), 0u);

  std::ofstream(file("typo.json")) << R"({"adStrategies": []})";
  std::ofstream(file("shape.json")) << R"({"loginAnswers": [{"message": "no code"}]})";
  std::ofstream(file("text.json")) << "not json";
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "70000"}, "--port takes a number from 0 to 65535, not '70000'"},
      {{"--port", "12x"}, "--port takes a number from 0 to 65535, not '12x'"},
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"--state", file("missing.json").string()}, "cannot read"},
      {{"--state", file("typo.json").string()}, "unknown member \"adStrategies\""},
      {{"--state", file("shape.json").string()}, "\"loginAnswers\" must be an array of objects"},
      {{"--state", file("text.json").string()}, "text.json is not JSON"},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_EQ(run(c.arguments, errors), 2) << c.arguments[0];
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
  }
}

TEST_F(DevServerProgramTest, ItPrintsItsAddressFirstServesTheSeedAndStopsOnASignal) {
  std::ofstream(file("state.json")) << R"({"geo": {"nation_name_en_abbr": "BR"}})";
  const std::string base = startChild({"--state", file("state.json").string()});
  const std::string prefix = "http://127.0.0.1:";
  ASSERT_EQ(base.rfind(prefix, 0), 0u) << base;
  ASSERT_GT(base.size(), prefix.size());
  EXPECT_EQ(base.find_first_not_of("0123456789", prefix.size()), std::string::npos) << base;
  auto client = clientFor(base);
  auto country = client.Get("/json/?fields=countryCode");
  ASSERT_TRUE(country);
  EXPECT_EQ(Json::parse(country->body), Json({{"countryCode", "BR"}}));
  auto state = client.Get("/__devserver/state");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200);
  EXPECT_TRUE(Json::parse(state->body)["players"].is_array());

  // A second server cannot take the port.
  std::string errors;
  EXPECT_EQ(run({"--port", base.substr(prefix.size())}, errors), 1);
  EXPECT_NE(errors.find("cannot listen on 127.0.0.1:" + base.substr(prefix.size())),
            std::string::npos)
      << errors;

  child->signal(SIGTERM);
  EXPECT_EQ(child->wait(), 0);
  EXPECT_NE(child->errors().find("[devserver] GET /json/ 200"), std::string::npos);
  EXPECT_NE(child->errors().find("orvane-devserver: SIGTERM: stopping"), std::string::npos);
}

TEST_F(DevServerProgramTest, TheSigningKeyComesFromTheEnvironment) {
  const std::string base = startChild();
  auto client = clientFor(base);
  const Json parameters = {{"app_id", "app-77"}, {"uuid", "U-1"}, {"ts", 1767225600}};
  struct Case {
    std::string key;
    Json parameters;
    int status;
    int64_t code;
  };
  Json withoutUuid = parameters;
  withoutUuid.erase("uuid");
  const std::vector<Case> cases = {
      {kChildSignKey, parameters, 200, 200},
      {"OrvaneSignKey026-not-this-one", parameters, 200, 1014},
      {kChildSignKey, withoutUuid, 400, 400},
  };
  for (const auto& c : cases) {
    const Json form = LXHTTPSignatureManager::signParameters(c.parameters, c.key);
    auto answer =
        client.Post("/api/qsdk/adStrategy", QWNetworkUtils::queryStringFromParameters(form),
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << c.key;
    EXPECT_EQ(answer->status, c.status) << c.key;
    const Json body = Json::parse(answer->body);
    EXPECT_EQ(body["code"], c.code) << c.key;
  }
}

TEST_F(DevServerProgramTest, BadRequestsGetAClearErrorAnswerAndTheServerGoesOn) {
  const std::string base = startChild();
  auto client = clientFor(base);
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  struct Case {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    int status;
    int64_t code;
    std::string message;
  };
  const std::string form = "application/x-www-form-urlencoded";
  const std::string json = "application/json";
  const std::vector<Case> cases = {
      {"POST", "/api/qsdk/adStrategy", form, "app_id=a&uuid=u", 200, 1014, "invalid signature"},
      {"POST", "/api/qsdk/adStrategy", json, "{}", 415, 415, "a form body"},
      {"POST", "/api/qsdk/adStrategy", form, "app_id=%ZZ", 400, 400, "percent-encoded"},
      {"POST", "/api/qsdk/gameStrategy", form, "a=1&a=2", 400, 400, "comes more than once"},
      {"POST", "/player/api/v1/auth/login", json, "not json", 400, 400, "not a JSON object"},
      {"POST", "/player/api/v1/auth/login", json, "[1, 2]", 400, 400, "not a JSON object"},
      {"POST", "/player/api/v1/auth/login", json, deep, 400, 400, "nests too deep"},
      {"POST", "/player/api/v1/auth/login", json, R"({"app_id": "a"})", 200, 1014,
       "invalid signature"},
      {"POST", "/api/v1/event/add", json, "{}", 200, 1014, "invalid signature"},
      {"POST", "/api/v1/event/init", form, "{}", 415, 415, "a JSON body"},
      {"POST", "/api/inappios/ack", "text/plain", "garbage", 400, 400, "payment key"},
      {"POST", "/api/inappios/unAckOrder", "text/plain", "", 400, 400, "payment key"},
      {"GET", "/nowhere", "", "", 404, 404, "no such path: /nowhere"},
      {"GET", "/api/qsdk/adStrategy", "", "", 405, 405, "GET is not served"},
      {"POST", "/api/qsdk/fcm", form, std::string(2 * 1024 * 1024, 'x'), 413, 413, "larger"},
  };
  for (const auto& c : cases) {
    auto answer = c.method == "GET" ? client.Get(c.path.c_str())
                                    : client.Post(c.path.c_str(), c.body, c.contentType.c_str());
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, c.status) << c.path << " " << c.body.substr(0, 20);
    const Json body = parseOutsideJson(answer->body);
    ASSERT_TRUE(body.is_object()) << answer->body;
    EXPECT_EQ(body["code"], c.code) << c.path;
    EXPECT_NE(body["message"].get<std::string>().find(c.message), std::string::npos) << body.dump();
  }
  auto listed = client.Get("/__devserver/requests");
  ASSERT_TRUE(listed);
  const Json requests = Json::parse(listed->body)["requests"];
  EXPECT_EQ(requests.size(), cases.size() - 1) << "all but the body cut off at its size";
  EXPECT_EQ(requests[0]["path"], "/api/qsdk/adStrategy");
  EXPECT_EQ(requests[0]["code"], 1014);
}

}  // namespace
}  // namespace orvane
