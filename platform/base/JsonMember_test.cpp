#include "platform/base/JsonMember.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

TEST(JsonMemberTest, OnlyAnObjectHasMembers) {
  const Json object = {{"name", "ann"}, {"age", 7}, {"none", nullptr}};
  ASSERT_NE(jsonMember(object, "age"), nullptr);
  EXPECT_EQ(*jsonMember(object, "age"), 7);
  ASSERT_NE(jsonMember(object, "none"), nullptr) << "a null member is there";
  EXPECT_TRUE(jsonMember(object, "none")->is_null());
  EXPECT_EQ(jsonMember(object, "missing"), nullptr);
  EXPECT_EQ(jsonMember(object, ""), nullptr);
  for (const Json& other : std::vector<Json>{Json(nullptr), Json::array({"name"}), Json("name"),
                                             Json(1), Json(Json::value_t::discarded)}) {
    EXPECT_EQ(jsonMember(other, "name"), nullptr) << other.dump();
  }
}

TEST(JsonMemberTest, AStringMemberIsAStringAndNothingElse) {
  const Json object = {{"text", "hi"},
                       {"empty", ""},
                       {"number", 5},
                       {"flag", true},
                       {"none", nullptr},
                       {"list", {"a"}},
                       {"dict", {{"text", "inner"}}}};
  ASSERT_NE(jsonStringMember(object, "text"), nullptr);
  EXPECT_EQ(*jsonStringMember(object, "text"), "hi");
  ASSERT_NE(jsonStringMember(object, "empty"), nullptr);
  EXPECT_EQ(*jsonStringMember(object, "empty"), "");
  for (const char* key : {"number", "flag", "none", "list", "dict", "missing"}) {
    EXPECT_EQ(jsonStringMember(object, key), nullptr) << key;
  }
  EXPECT_EQ(jsonStringMember(Json("text"), "text"), nullptr);
}

}  // namespace
}  // namespace orvane
