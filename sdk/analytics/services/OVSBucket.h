#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// The bucket rule behind the Firebase audience properties: the label of the first threshold that
// is at least the value, walking only while both lists have an entry. A value above every
// threshold (or no thresholds) gives the last label; no labels give "unknown".
std::string OVSBucketInteger(int64_t value, const std::vector<int64_t>& thresholds,
                             const std::vector<std::string>& labels);
std::string OVSBucketDouble(double value, const std::vector<double>& thresholds,
                            const std::vector<std::string>& labels);

}  // namespace orvane
