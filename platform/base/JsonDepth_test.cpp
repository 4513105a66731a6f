/*
 * Checks both depth measures just at and just past their limits, then the parser that applies the
 * default limit, telling text that is too deep from text that is broken.
 */
#include "platform/base/JsonDepth.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/support/DeepJson.h"

namespace orvane {
namespace {

using test::deepArray;
using test::deepArrayText;

TEST(JsonDepthTest, TextIsRefusedOneLevelPastTheLimit) {
  struct Case {
    std::string text;
    size_t limit;
    bool deeper;
  };
  const Case cases[] = {
      {deepArrayText(kMaxJsonDepth), kMaxJsonDepth, false},
      {deepArrayText(kMaxJsonDepth + 1), kMaxJsonDepth, true},
      {"{\"a\":{\"b\":[1]}}", 3, false},
      {"{\"a\":{\"b\":[1]}}", 2, true},
      {"[1],[2],[3]", 1, false},               // siblings do not add up
      {"[\"[[[[\", \"{{\\\"{{\"]", 1, false},  // brackets inside strings, escaped quotes
      {"]]]][[", 2, false},                    // stray closers count nothing
      {"[[[", 2, true},                        // a torn text counts what it opens
      {"", 0, false},
      {"1", 0, false},
      {"[]", 0, true},
  };
  for (const auto& c : cases) {
    // The text is cut for the message because the deepest rows run to hundreds of brackets.
    EXPECT_EQ(jsonTextNestsDeeperThan(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
  }
}

TEST(JsonDepthTest, ValuesAreMeasuredFromTheirOwnLevel) {
  EXPECT_FALSE(jsonNestsDeeperThan(deepArray(kMaxJsonDepth)));
  EXPECT_TRUE(jsonNestsDeeperThan(deepArray(kMaxJsonDepth + 1)));
  EXPECT_FALSE(jsonNestsDeeperThan(Json("scalar"), 0));
  EXPECT_TRUE(jsonNestsDeeperThan(Json::object(), 0));
  // The outer object is level 1, the one under "a" level 2, the array level 3 and the empty object
  // in it level 4, so 4 is the smallest limit that lets it pass.
  const Json mixed = {{"a", {{"b", Json::array({1, Json::object()})}}}, {"c", 1}};
  EXPECT_FALSE(jsonNestsDeeperThan(mixed, 4));
  EXPECT_TRUE(jsonNestsDeeperThan(mixed, 3));
  // Far deeper than the call stack could follow.
  EXPECT_TRUE(jsonNestsDeeperThan(deepArray(200000)));
}

TEST(JsonDepthTest, OutsideTextParsesUpToTheLimit) {
  // Starts as true so that the check below fails unless the call itself writes false.
  bool tooDeep = true;
  const Json ok = parseOutsideJson(deepArrayText(kMaxJsonDepth), &tooDeep);
  EXPECT_FALSE(ok.is_discarded());
  EXPECT_FALSE(tooDeep);

  const Json deep = parseOutsideJson(deepArrayText(100000), &tooDeep);
  EXPECT_TRUE(deep.is_discarded());
  EXPECT_TRUE(tooDeep);

  // `tooDeep` is still true from the call before, so this also shows that broken text resets it.
  const Json broken = parseOutsideJson("{\"a\":", &tooDeep);
  EXPECT_TRUE(broken.is_discarded());
  EXPECT_FALSE(tooDeep);

  EXPECT_EQ(parseOutsideJson("{\"a\":[1,\"x\"]}"), Json({{"a", {1, "x"}}}));
  EXPECT_EQ(parseOutsideJson("7"), Json(7));
}

}  // namespace
}  // namespace orvane
