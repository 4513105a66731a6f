#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// Assigns a user deterministically to one of several groups with given percentage shares, per
// scene: the same user id and scene always land in the same group.
//
// The unique id is hashed (MD5 of its UTF-8 bytes, up to a first zero character, the last eight
// digest bytes read big-endian as a signed 64-bit value), the hash's magnitude modulo 100 is the
// bucket (0-99), and the group is the first whose running sum of shares exceeds the bucket. The
// magnitude is taken in unsigned arithmetic, so every hash has one: the most negative hash,
// -2^63, has the magnitude 2^63 and falls in bucket 8.
//
// Class operations only; stateless, callable from any thread. Each split answers the group index
// (0-based) or -1 with an error in "OVHashABSplitterErrorDomain" (set when `error` is given).
class OVHashABSplitter {
 public:
  static constexpr const char* kErrorDomain = "OVHashABSplitterErrorDomain";
  static constexpr int64_t kErrorEmptyId = 1001;
  static constexpr int64_t kErrorEmptyRatios = 1002;
  static constexpr int64_t kErrorRatioSum = 1003;
  static constexpr int64_t kErrorNegativeRatio = 1004;
  static constexpr int64_t kErrorRatioNotNumber = 1005;
  static constexpr int64_t kBucketCount = 100;

  // Splits the unique id "<userId>_<sceneName>". 1001 for an empty user id or scene name.
  static int64_t splitWithUserId(
      const std::optional<std::string>& userId, const std::optional<std::string>& sceneName,
      const Json& groupRatios,
      std::optional<Error>* error = nullptr);  // splitWithUserId:sceneName:groupRatios:error:
  static int64_t splitWithUniqueId(
      const std::optional<std::string>& uniqueId, const Json& groupRatios,
      std::optional<Error>* error = nullptr);  // splitWithUniqueId:groupRatios:error:

  // 1001 "唯一标识不能为空" for a missing or empty id.
  static bool validateUniqueId(const std::optional<std::string>& uniqueId,
                               std::optional<Error>* error = nullptr);  // validateUniqueId:error:
  // `groupRatios` is an array of shares, each a number (or a text number) taken by its integer
  // value. 1002 for a missing or empty array, 1005 for a share of another kind, 1004 for a
  // negative share, 1003 naming the sum when the shares do not add up to 100.
  static bool validateGroupRatios(const Json& groupRatios,
                                  std::optional<Error>* error = nullptr);  // validateGroupRatios:

  static int64_t hashForString(std::string_view text);  // hashForString:
  // The hash's magnitude modulo 100, in unsigned arithmetic: 0-99 for every hash, 8 for -2^63.
  static int64_t bucketForHash(int64_t hash);
  // The first index whose running sum of the (valid) shares exceeds `bucket`; the last index when
  // none does.
  static int64_t groupForBucket(int64_t bucket, const Json& groupRatios);
};

}  // namespace orvane
