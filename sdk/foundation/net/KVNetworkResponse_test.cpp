#include "sdk/foundation/net/KVNetworkResponse.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/foundation/net/KVNetworkRequestLog.h"

namespace orvane {
namespace {

platform::HTTPURLResponse answer(int64_t status) {
  return platform::HTTPURLResponse(*platform::URL::withString("https://api.example.test/a"), status,
                                   "HTTP/1.1",
                                   platform::HTTPHeaderFields::fromDictionary(
                                       {{"Content-Type", "application/json"}, {"X-Id", "7"}}));
}

TEST(KVNetworkResponseTest, AnAnswerGivesItsStatusAndHeaderFields) {
  const auto response =
      KVNetworkResponse::fromAnswer("req-1", 0.25, answer(201), Json{{"ok", true}}, std::nullopt);
  EXPECT_EQ(response.requestID, "req-1");
  EXPECT_EQ(response.duration, 0.25);
  EXPECT_EQ(response.statusCode, 201);
  EXPECT_EQ(response.headers, (Json{{"Content-Type", "application/json"}, {"X-Id", "7"}}));
  EXPECT_EQ(response.data, (Json{{"ok", true}}));
  EXPECT_FALSE(response.error);
}

TEST(KVNetworkResponseTest, WithoutAnHTTPAnswerOnlyTheErrorAndTheTimes) {
  const Error offline("NSURLErrorDomain", -1009, "offline");
  const auto response =
      KVNetworkResponse::fromAnswer("req-2", 1.5, std::nullopt, std::nullopt, offline);
  EXPECT_EQ(response.statusCode, 0);
  EXPECT_EQ(response.headers, Json::object());
  EXPECT_FALSE(response.data);
  ASSERT_TRUE(response.error);
  EXPECT_EQ(response.error->code, -1009);
  EXPECT_EQ(response.duration, 1.5);
  EXPECT_EQ(response.requestID, "req-2");
}

TEST(KVNetworkRequestLogTest, KeepsTheLastLinesUpToItsCapacity) {
  KVNetworkRequestLog log;
  EXPECT_EQ(log.collectedText(), "");
  for (size_t i = 1; i <= KVNetworkRequestLog::kCapacity; ++i) log.collect(std::to_string(i));
  std::string text = log.collectedText();
  EXPECT_TRUE(text.starts_with("1\n2\n")) << "full, nothing dropped yet";
  EXPECT_TRUE(text.ends_with("\n1000\n"));
  log.collect("1001");
  text = log.collectedText();
  EXPECT_TRUE(text.starts_with("2\n3\n")) << "the oldest line gave way";
  EXPECT_TRUE(text.ends_with("\n1000\n1001\n"));
}

}  // namespace
}  // namespace orvane
