#include "sdk/analytics/services/OVSBucket.h"

#include <algorithm>

namespace orvane {

namespace {

template <class T>
std::string bucket(T value, const std::vector<T>& thresholds,
                   const std::vector<std::string>& labels) {
  if (labels.empty()) return "unknown";
  const size_t count = std::min(thresholds.size(), labels.size());
  for (size_t i = 0; i < count; ++i) {
    if (value <= thresholds[i]) return labels[i];
  }
  return labels.back();
}

}  // namespace

std::string OVSBucketInteger(int64_t value, const std::vector<int64_t>& thresholds,
                             const std::vector<std::string>& labels) {
  return bucket(value, thresholds, labels);
}

std::string OVSBucketDouble(double value, const std::vector<double>& thresholds,
                            const std::vector<std::string>& labels) {
  // NaN is at most no threshold, so it falls to the last label like any value above them all.
  return bucket(value, thresholds, labels);
}

}  // namespace orvane
