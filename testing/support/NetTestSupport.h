#pragma once

// Shared pieces of the network tests: a strict form decoder for what the server read.

#include <string>
#include <utility>
#include <vector>

#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane::test {

// "k=v&k2=v2" as a strict decoder reads it: every %XX decoded, "+" left as it is.
inline std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t begin = 0;
  while (begin <= text.size() && !text.empty()) {
    size_t end = text.find('&', begin);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(begin, end - begin);
    const size_t equals = pair.find('=');
    pairs.emplace_back(KVEncryptUtils::urlDecode(pair.substr(0, equals)).value_or("<bad>"),
                       equals == std::string::npos
                           ? std::string()
                           : KVEncryptUtils::urlDecode(pair.substr(equals + 1)).value_or("<bad>"));
    begin = end + 1;
  }
  return pairs;
}

}  // namespace orvane::test
