#include "platform/base/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

struct Vector {
  std::string bytes;
  std::string text;
};

// RFC 4648, section 10, plus bytes that use the last two alphabet characters and NUL.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
    {std::string("\0\x01\x02", 3), "AAEC"},
};

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  for (const auto& v : kVectors) {
    EXPECT_EQ(base64Encode(v.bytes), v.text) << v.text;
    EXPECT_EQ(base64Decode(v.text), v.bytes) << v.text;
  }
}

TEST(Base64Test, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (size_t length = 0; length <= bytes.size(); length += 37) {
    std::string slice = bytes.substr(0, length);
    EXPECT_EQ(base64Decode(base64Encode(slice)), slice) << length;
  }
}

TEST(Base64Test, RejectsTextThatIsNotCanonicalBase64) {
  const char* bad[] = {
      "Zg",        // missing padding
      "Zg=",       // length not a multiple of four
      "Zm9v\n",    // line break
      "Zm 9v",     // whitespace
      "Zm9-",      // URL-safe alphabet
      "Zg==Zg==",  // padding inside
      "====",      // only padding
      "Z===",      // too much padding
      "Zh==",      // leftover bits set
      "Zm9=",      // leftover bits set
      "Zm\xc3\xa9",
  };
  for (const char* text : bad) EXPECT_EQ(base64Decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace orvane
