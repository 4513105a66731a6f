/*
 * Checks the Error record from its text to its dictionary form: which source supplies the
 * localized description, the exact layout of the full description, and how a cause is nested and
 * read back. The last tests take the dictionary form both ways, including input that must be
 * refused and input that is accepted with its bad members ignored. The errno texts have a test of
 * their own.
 */
#include "platform/base/Error.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct LocalizedCase {
  const char* label;
  Error error;
  std::string expected;
};

TEST(ErrorTest, LocalizedDescriptionPrefersMessageThenUserInfo) {
  // The rows go down the fallbacks in order. A null description and a userInfo that is a plain
  // string both end at the general sentence, while the number 5 is used as text.
  const LocalizedCase cases[] = {
      {"message", Error("d", 1, "The request timed out."), "The request timed out."},
      {"message wins over userInfo",
       Error("d", 1, "mine", Json{{NSLocalizedDescriptionKey, "theirs"}}), "mine"},
      {"userInfo description", Error::withDescription("d", 1, "from userInfo"), "from userInfo"},
      {"userInfo description of another type",
       Error("d", 1, "", Json{{NSLocalizedDescriptionKey, 5}}), "5"},
      {"null userInfo description", Error("d", 1, "", Json{{NSLocalizedDescriptionKey, nullptr}}),
       "The operation couldn\u2019t be completed. (d error 1.)"},
      {"userInfo not a dictionary", Error("d", 1, "", Json("corrupt")),
       "The operation couldn\u2019t be completed. (d error 1.)"},
      {"nothing", Error("com.orvane.net", -1001),
       "The operation couldn\u2019t be completed. (com.orvane.net error -1001.)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.localizedDescription(), c.expected) << c.label;
  }
}

TEST(ErrorTest, DescriptionFollowsTheOriginalForm) {
  // With an empty message the quoted text comes from userInfo, so it appears twice: in the quotes
  // and again among the members.
  Error timedOut("NSURLErrorDomain", -1001, "",
                 Json{{NSLocalizedDescriptionKey, "The request timed out."},
                      {NSURLErrorFailingURLStringErrorKey, "https://example.com/a"}});
  EXPECT_EQ(timedOut.description(),
            "Error Domain=NSURLErrorDomain Code=-1001 \"The request timed out.\" "
            "UserInfo={NSLocalizedDescription=The request timed out., "
            "NSErrorFailingURLStringKey=https://example.com/a}");

  EXPECT_EQ(Error("d", 1, "m").description(), "Error Domain=d Code=1 \"m\"");
  EXPECT_EQ(Error("d", 2).description(),
            "Error Domain=d Code=2 \"The operation couldn\u2019t be completed. (d error 2.)\"");

  // The nested object is written as compact JSON, while the boolean directly in userInfo is a
  // value on its own and becomes 1.
  Error detailed("d", 3, "m", Json{{"detail", {{"k", {1, 2}}}}, {"flag", true}});
  EXPECT_EQ(detailed.description(),
            "Error Domain=d Code=3 \"m\" UserInfo={detail={\"k\":[1,2]}, flag=1}");
}

TEST(ErrorTest, ErrnoTextNamesTheCondition) {
  EXPECT_EQ(errnoText(ENOENT), "No such file or directory");
  EXPECT_EQ(errnoText(EACCES), "Permission denied");
  // A number that names no condition must still give some text, whose wording is left open.
  EXPECT_FALSE(errnoText(123456).empty());
}

TEST(ErrorTest, UnderlyingErrorIsKeptAndDescribed) {
  Error inner("inner", 3, "inner failed");
  Error outer = Error::withUnderlying("outer", 2, "outer failed", inner);
  // This has to stop the test on failure, since the next line dereferences the optional.
  ASSERT_TRUE(outer.underlyingError().has_value());
  EXPECT_EQ(*outer.underlyingError(), inner);
  EXPECT_EQ(outer.description(),
            "Error Domain=outer Code=2 \"outer failed\" "
            "UserInfo={NSUnderlyingError={Error Domain=inner Code=3 \"inner failed\"}}");
  EXPECT_FALSE(inner.underlyingError().has_value());
}

TEST(ErrorTest, DictionaryFormRoundTrips) {
  Error error("d", -7, "m", Json{{"a", 1}});
  // The expected value is in its own parentheses because the preprocessor would take the commas
  // inside the braces as separators between macro arguments.
  EXPECT_EQ(error.toDictionary(),
            (Json{{"domain", "d"}, {"code", -7}, {"message", "m"}, {"userInfo", {{"a", 1}}}}));
  EXPECT_EQ(Error::fromDictionary(error.toDictionary()), error);
  EXPECT_EQ(Error("d", 1).toDictionary(), (Json{{"domain", "d"}, {"code", 1}}));
}

TEST(ErrorTest, DictionaryFormIsReadDefensively) {
  // Each row breaks one requirement: the value is not an object, the domain is absent or no
  // string, or the code is absent or no integer that fits int64_t. The text "1" is not converted,
  // and 1.5 is not rounded.
  const Json rejected[] = {
      Json("text"),
      Json::array(),
      Json{{"code", 1}},
      Json{{"domain", 5}, {"code", 1}},
      Json{{"domain", "d"}},
      Json{{"domain", "d"}, {"code", "1"}},
      Json{{"domain", "d"}, {"code", 1.5}},
      Json{{"domain", "d"}, {"code", std::numeric_limits<uint64_t>::max()}},
  };
  for (const auto& dictionary : rejected) {
    EXPECT_FALSE(Error::fromDictionary(dictionary).has_value()) << dictionary.dump();
  }
  // Only domain and code are required, so a message and a userInfo of the wrong type are dropped
  // and the result equals an error that never had them.
  auto lenient = Error::fromDictionary(
      Json{{"domain", "d"}, {"code", 1}, {"message", 7}, {"userInfo", "not a dictionary"}});
  ASSERT_TRUE(lenient.has_value());
  EXPECT_EQ(*lenient, Error("d", 1));
}

}  // namespace
}  // namespace orvane
