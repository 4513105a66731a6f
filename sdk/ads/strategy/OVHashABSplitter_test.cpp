/*
 * Checks the splitter one stage at a time and then as a whole: text to hash, hash to bucket,
 * bucket to group, and the validation that a split must pass first. Expected hashes are folded
 * from known digests and the expected bucket of the full split is worked out in wider integers, so
 * the splitter's own arithmetic does not vouch for itself. Table rows mostly use EXPECT, so a
 * failing row still lets the later ones run, while an ASSERT stands before each optional error
 * that is read. The last two tests run whole splits, where the result follows from the hash alone.
 */
#include "sdk/ads/strategy/OVHashABSplitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class OVHashABSplitterTest : public test::OrvaneTest {};

// The fold of a digest as the test reads it: the last sixteen hex digits are the last eight
// bytes, big-endian, taken as a signed value.
int64_t foldOfHexDigest(const std::string& hex) {
  // An MD5 digest has 32 hex digits, so skipping 16 leaves 16, which fill 64 bits exactly. The
  // parse is unsigned because a half such as d6963f7d28e17f72 exceeds the signed range, and a
  // signed parse would throw.
  const uint64_t low = std::stoull(hex.substr(16), nullptr, 16);
  // The cast keeps the bit pattern, so a half whose first digit is 8 to f comes out negative.
  return static_cast<int64_t>(low);
}

// The magnitude modulo 100, in wider arithmetic than the hash.
int64_t bucketOf(int64_t hash) {
  // In 64 bits, negating -2^63 overflows. In 128 bits it gives 2^63, which ends in 08 and so
  // leaves 8.
  __int128 wide = hash;
  if (wide < 0) wide = -wide;
  return static_cast<int64_t>(wide % 100);
}

TEST_F(OVHashABSplitterTest, TheHashIsTheFoldOfTheMD5Digest) {
  struct Case {
    std::string text;
    std::string md5;  // from RFC 1321's test suite, or an independent MD5 tool
  };
  // The empty text has a hash like any other; refusing an empty id is the job of the validation,
  // not of hashForString. The last row has multi-byte characters, so it matches only if the UTF-8
  // bytes are hashed.
  const std::vector<Case> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"用户7_SCENE_A", "8e0d15567b7558c629e254aac090cb43"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OVHashABSplitter::hashForString(c.text), foldOfHexDigest(c.md5)) << c.text;
  }
  // Both signs occur.
  EXPECT_LT(OVHashABSplitter::hashForString("abc"), 0);
  // The low half for "a" starts with 3, so the sign bit is clear; the one for "abc" starts with d,
  // so it is set.
  EXPECT_GT(OVHashABSplitter::hashForString("a"), 0);
}

TEST_F(OVHashABSplitterTest, TheBucketIsTheMagnitudeModuloAHundred) {
  struct Case {
    int64_t hash;
    int64_t bucket;
  };
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // A hash and its negative must share a bucket: 101 and -101 both give 1, where a plain signed
  // remainder would give -1 for the second. kMax ends in 07, so it leaves 7 and kMax - 7 leaves 0.
  const std::vector<Case> cases = {
      {0, 0},    {99, 99},  {100, 0},  {101, 1},      {-1, 1},       {-99, 99},
      {-100, 0}, {-101, 1}, {kMax, 7}, {kMax - 7, 0}, {kMin + 1, 7},  // -(2^63 - 1)
      {kMin, 8},                                                      // 2^63 = 9223372036854775808
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OVHashABSplitter::bucketForHash(c.hash), c.bucket) << c.hash;
  }
}

TEST_F(OVHashABSplitterTest, GroupBoundaries) {
  struct Case {
    Json shares;
    int64_t bucket;
    int64_t group;
  };
  // The running sum must exceed the bucket, not just reach it: with 50/50, bucket 49 is in group 0
  // and bucket 50 in group 1. A zero share can therefore never win. With 10/0/90 the sums are 10,
  // 10, 100, so bucket 10 passes over group 1 and lands in group 2.
  const std::vector<Case> cases = {
      {{50, 50}, 0, 0},      {{50, 50}, 49, 0},     {{50, 50}, 50, 1},
      {{50, 50}, 99, 1},     {{0, 100}, 0, 1},      {{0, 100}, 99, 1},
      {{100, 0}, 0, 0},      {{100, 0}, 99, 0},     {{30, 30, 40}, 29, 0},
      {{30, 30, 40}, 30, 1}, {{30, 30, 40}, 59, 1}, {{30, 30, 40}, 60, 2},
      {{30, 30, 40}, 99, 2}, {{10, 0, 90}, 9, 0},   {{10, 0, 90}, 10, 2},
      {{100}, 0, 0},         {{100}, 99, 0},        {Json::array({"40", "60"}), 40, 1},
      {{1, 1, 1, 97}, 2, 2}, {{1, 1, 1, 97}, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OVHashABSplitter::groupForBucket(c.bucket, c.shares), c.group)
        << c.shares.dump() << " bucket " << c.bucket;
  }
  // Shares that never pass the bucket leave it in the last group.
  EXPECT_EQ(OVHashABSplitter::groupForBucket(50, {10, 10}), 1);
}

TEST_F(OVHashABSplitterTest, ValidationErrors) {
  struct Case {
    const char* label;
    Json shares;
    int64_t code;
    std::string message;
  };
  // The rows also fix which error wins: 10 and -5 add up to 5, yet the negative share is reported,
  // not the sum. Fractions are cut before adding, so 50.5 and 49.9 count as 50 + 49 = 99. In the
  // last row the reported sum stays at the largest int64 value instead of wrapping to a negative
  // one.
  const std::vector<Case> cases = {
      {"missing", nullptr, 1002, "分组比例数组不能为空"},
      {"empty", Json::array(), 1002, "分组比例数组不能为空"},
      {"not an array", Json::object({{"a", 100}}), 1002, "分组比例数组不能为空"},
      {"negative", {-10, 110}, 1004, "分组比例不能为负数"},
      {"negative after a bad sum", {10, -5}, 1004, "分组比例不能为负数"},
      {"sum 60", {30, 30}, 1003, "分组比例之和必须为100，当前为60"},
      {"sum 101", {50, 51}, 1003, "分组比例之和必须为100，当前为101"},
      {"fractions by integer value", {50.5, 49.9}, 1003, "分组比例之和必须为100，当前为99"},
      {"a share that is no number", Json::array({50, Json::array({50})}), 1005,
       "分组比例必须为数字"},
      {"huge shares", Json::array({std::numeric_limits<int64_t>::max(), 1}), 1003,
       "分组比例之和必须为100，当前为9223372036854775807"},
  };
  for (const Case& c : cases) {
    std::optional<Error> error;
    EXPECT_FALSE(OVHashABSplitter::validateGroupRatios(c.shares, &error)) << c.label;
    ASSERT_TRUE(error) << c.label;
    EXPECT_EQ(error->domain, "OVHashABSplitterErrorDomain") << c.label;
    EXPECT_EQ(error->code, c.code) << c.label;
    EXPECT_EQ(error->localizedDescription(), c.message) << c.label;

    // The id is valid here, so the split can only fail on the shares, and it must pass on the same
    // code as the validator.
    std::optional<Error> splitError;
    EXPECT_EQ(OVHashABSplitter::splitWithUniqueId("u_s", c.shares, &splitError), -1) << c.label;
    ASSERT_TRUE(splitError) << c.label;
    EXPECT_EQ(splitError->code, c.code) << c.label;
  }
  for (const Json& good :
       {Json{100}, Json{0, 100}, Json::array({"50", 50}), Json{25, 25, 25, 25}}) {
    std::optional<Error> error;
    EXPECT_TRUE(OVHashABSplitter::validateGroupRatios(good, &error)) << good.dump();
    EXPECT_FALSE(error) << good.dump();
  }
  // No error record wanted.
  EXPECT_FALSE(OVHashABSplitter::validateGroupRatios(Json::array()));
}

TEST_F(OVHashABSplitterTest, IdErrors) {
  struct Case {
    std::optional<std::string> userId;
    std::optional<std::string> scene;
    std::string message;
  };
  // The last row has both parts empty and expects the user id message, so the user id is checked
  // before the scene name.
  for (const Case& c : std::vector<Case>{{"", "S", "用户ID不能为空"},
                                         {std::nullopt, "S", "用户ID不能为空"},
                                         {"u", "", "场景名称不能为空"},
                                         {"u", std::nullopt, "场景名称不能为空"},
                                         {"", "", "用户ID不能为空"}}) {
    std::optional<Error> error;
    EXPECT_EQ(OVHashABSplitter::splitWithUserId(c.userId, c.scene, {50, 50}, &error), -1);
    ASSERT_TRUE(error) << c.message;
    EXPECT_EQ(error->domain, "OVHashABSplitterErrorDomain");
    EXPECT_EQ(error->code, 1001);
    EXPECT_EQ(error->localizedDescription(), c.message);
  }
  for (const std::optional<std::string>& id :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    std::optional<Error> error;
    EXPECT_FALSE(OVHashABSplitter::validateUniqueId(id, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1001);
    EXPECT_EQ(error->localizedDescription(), "唯一标识不能为空");
    // No error is passed in, so -1 alone reports the refusal.
    EXPECT_EQ(OVHashABSplitter::splitWithUniqueId(id, {100}), -1);
  }
  EXPECT_TRUE(OVHashABSplitter::validateUniqueId("x"));
  // The id is checked before the shares.
  std::optional<Error> error;
  OVHashABSplitter::splitWithUniqueId("", Json::array(), &error);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 1001);
}

TEST_F(OVHashABSplitterTest, AUserLandsInTheGroupOfTheBucketOfItsSceneId) {
  // "u-1_SCENE_INTER_LEVEL_WIN" has the digest e5fcb3b206f73b83df3e8d6c02f34f54.
  const int64_t hash = foldOfHexDigest("e5fcb3b206f73b83df3e8d6c02f34f54");
  ASSERT_EQ(bucketOf(hash), 44);
  struct Case {
    Json shares;
    int64_t group;
  };
  // With bucket 44, a first share of 44 is not enough and group 1 is chosen, while 45 takes the
  // user into group 0. For 20/20/20/40 the sums 20, 40, 60 first pass 44 at index 2.
  for (const Case& c : std::vector<Case>{
           {{44, 56}, 1}, {{45, 55}, 0}, {{0, 100}, 1}, {{100}, 0}, {{20, 20, 20, 40}, 2}}) {
    std::optional<Error> error;
    EXPECT_EQ(OVHashABSplitter::splitWithUserId("u-1", "SCENE_INTER_LEVEL_WIN", c.shares, &error),
              c.group)
        << c.shares.dump();
    EXPECT_FALSE(error);
    EXPECT_EQ(OVHashABSplitter::splitWithUniqueId("u-1_SCENE_INTER_LEVEL_WIN", c.shares), c.group);
  }
}

TEST_F(OVHashABSplitterTest, TheSameUserAndSceneAlwaysGiveTheSameGroup) {
  const Json shares = {10, 20, 30, 40};
  std::set<int64_t> groupsOfScenes;
  for (int user = 0; user < 20; ++user) {
    const std::string id = "user-" + std::to_string(user);
    const int64_t group = OVHashABSplitter::splitWithUserId(id, "SCENE_A", shares);
    ASSERT_GE(group, 0);
    ASSERT_LE(group, 3);
    for (int again = 0; again < 3; ++again) {
      EXPECT_EQ(OVHashABSplitter::splitWithUserId(id, "SCENE_A", shares), group) << id;
    }
  }
  // The user stays fixed and only the scene changes. The hash has no random part, so the set of
  // groups is the same on every run.
  for (int scene = 0; scene < 20; ++scene) {
    groupsOfScenes.insert(
        OVHashABSplitter::splitWithUserId("user-1", "SCENE_" + std::to_string(scene), shares));
  }
  EXPECT_GT(groupsOfScenes.size(), 1u) << "another scene may give another group";
}

}  // namespace
}  // namespace orvane
