/*
 * Assigns an id to one of several groups by percentage shares, without storing anything: the same
 * id and shares give the same group again. The id and the shares are validated first; then the
 * id's MD5 is folded to 64 bits, reduced to a bucket and matched against the running sum of the
 * shares. The result is an index into the shares, or -1 with an error.
 */
#include "sdk/ads/strategy/OVHashABSplitter.h"

#include <limits>
#include <vector>

#include "platform/base/format.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane {

namespace {

void setError(std::optional<Error>* error, int64_t code, const std::string& message) {
  // Callers may pass null when they don't need the reason. Nothing clears the error on success, so
  // the return value decides.
  if (error) *error = Error::withDescription(OVHashABSplitter::kErrorDomain, code, message);
}

// a + b, held at the ends of the range instead of overflowing.
int64_t saturatingSum(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Two numbers overflow only when they have the same sign, so the sign of b alone tells which end
  // was passed.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

bool isShare(const Json& value) {
  return value.is_number() || value.is_boolean() || value.is_string();
}

// The integer values of the shares, in order; a share that is not a number or text reads as 0
// (validation refuses those before any split).
std::vector<int64_t> shares(const Json& groupRatios) {
  std::vector<int64_t> values;
  if (!groupRatios.is_array()) return values;
  for (const Json& ratio : groupRatios) {
    // A 0 is pushed instead of skipping the element, so that positions here still match those in
    // groupRatios.
    values.push_back(isShare(ratio) ? KVSDKStartupConfig::integerFromValue(ratio) : 0);
  }
  return values;
}

}  // namespace

int64_t OVHashABSplitter::splitWithUserId(const std::optional<std::string>& userId,
                                          const std::optional<std::string>& sceneName,
                                          const Json& groupRatios, std::optional<Error>* error) {
  if (isEmpty(userId)) {
    setError(error, kErrorEmptyId, "用户ID不能为空");
    return -1;
  }
  if (isEmpty(sceneName)) {
    setError(error, kErrorEmptyId, "场景名称不能为空");
    return -1;
  }
  // The scene is part of the hashed id, so one user can fall into different groups in different
  // scenes: "u1" in "s" hashes "u1_s".
  return splitWithUniqueId(*userId + "_" + *sceneName, groupRatios, error);
}

int64_t OVHashABSplitter::splitWithUniqueId(const std::optional<std::string>& uniqueId,
                                            const Json& groupRatios, std::optional<Error>* error) {
  // The id is checked first, so when both are wrong the error names the id.
  if (!validateUniqueId(uniqueId, error) || !validateGroupRatios(groupRatios, error)) return -1;
  return groupForBucket(bucketForHash(hashForString(*uniqueId)), groupRatios);
}

bool OVHashABSplitter::validateUniqueId(const std::optional<std::string>& uniqueId,
                                        std::optional<Error>* error) {
  if (!isEmpty(uniqueId)) return true;
  setError(error, kErrorEmptyId, "唯一标识不能为空");
  return false;
}

bool OVHashABSplitter::validateGroupRatios(const Json& groupRatios, std::optional<Error>* error) {
  if (!groupRatios.is_array() || groupRatios.empty()) {
    setError(error, kErrorEmptyRatios, "分组比例数组不能为空");
    return false;
  }
  int64_t sum = 0;
  for (const Json& ratio : groupRatios) {
    if (!isShare(ratio)) {
      setError(error, kErrorRatioNotNumber, "分组比例必须为数字");
      return false;
    }
    const int64_t share = KVSDKStartupConfig::integerFromValue(ratio);
    if (share < 0) {
      setError(error, kErrorNegativeRatio, "分组比例不能为负数");
      return false;
    }
    // Saturating keeps huge shares from wrapping around to a sum of exactly 100.
    sum = saturatingSum(sum, share);
  }
  if (sum != 100) {
    setError(error, kErrorRatioSum, format("分组比例之和必须为100，当前为%ld", sum));
    return false;
  }
  return true;
}

int64_t OVHashABSplitter::hashForString(std::string_view text) {
  const std::optional<std::string> digest =
      KVEncryptUtils::dataFromHexString(KVEncryptUtils::md5(text));
  // Unsigned, so that the bytes shifted out at the top are simply dropped; the last eight bytes
  // remain.
  uint64_t folded = 0;
  for (const char byte : digest.value_or("")) {
    // Without the cast, a byte of 0x80 or more would be negative where char is signed and would
    // change the hash.
    folded = (folded << 8) + static_cast<unsigned char>(byte);
  }
  return static_cast<int64_t>(folded);
}

int64_t OVHashABSplitter::bucketForHash(int64_t hash) {
  const uint64_t bits = static_cast<uint64_t>(hash);
  // Negated as unsigned, because the smallest int64_t has no positive counterpart; -7 gives 7.
  const uint64_t magnitude = hash < 0 ? 0 - bits : bits;
  return static_cast<int64_t>(magnitude % kBucketCount);
}

int64_t OVHashABSplitter::groupForBucket(int64_t bucket, const Json& groupRatios) {
  const std::vector<int64_t> values = shares(groupRatios);
  int64_t sum = 0;
  for (size_t index = 0; index < values.size(); ++index) {
    sum = saturatingSum(sum, values[index]);
    // With shares 30 and 70, bucket 29 gives group 0 (30 > 29) and bucket 30 gives group 1 (100 >
    // 30). A share of 0 does not raise the sum, so its group is not chosen here.
    if (sum > bucket) return static_cast<int64_t>(index);
  }
  // Reached when no sum exceeds the bucket: the last group takes it, and an empty list gives -1.
  return static_cast<int64_t>(values.size()) - 1;
}

}  // namespace orvane
