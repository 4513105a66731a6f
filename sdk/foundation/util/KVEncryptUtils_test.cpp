/*
 * Checks KVEncryptUtils against published vectors, round trips and refused inputs, one group of
 * operations per test. The expected values are literals wherever a standard supplies them;
 * elsewhere one operation is compared with another, so a fault shared by both sides would go
 * unnoticed there. Known-answer tests lean on the hex conversion to build their binary inputs and
 * show their outputs, which means a broken hex conversion fails many tests at once. File tests
 * write their input below the fixture's data directory and hand the resulting path to the hash
 * function. Optional results are asserted to hold a value before most dereferences, so a refusal
 * ends that test instead of reading an empty optional.
 */
#include "sdk/foundation/util/KVEncryptUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/UUID.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

// Adds a file-writing helper to the shared test environment, whose `env` supplies the directory
// that the file-hash tests work in.
class KVEncryptUtilsTest : public test::OrvaneTest {
 protected:
  // Creates or truncates the named file and returns its full path. Stream errors are not checked
  // here; they would surface as a wrong or absent digest in the calling test.
  std::string writeFile(const std::string& name, const std::string& content) {
    const auto path = env.dataDirectory() / name;
    // Binary mode keeps newline translation from changing the bytes, which would change the
    // digest. The stream is destroyed on return, so the content is flushed and the file closed
    // before the caller hashes it.
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path.string();
  }
};

// Bytes from a hex literal of the published vectors.
std::string bytes(std::string_view hex) { return KVEncryptUtils::dataFromHexString(hex).value(); }

// Turns raw bytes into text so that a failed comparison prints readable digits and can be matched
// against vector literals.
std::string hex(std::string_view data) { return KVEncryptUtils::hexStringFromData(data); }

// `b` must be at least as long as `a`, since the loop is bounded by `a` alone. `a` is taken by
// value and serves as the result. The XOR is computed as int, hence the cast back to char.
std::string xorBytes(std::string a, const std::string& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
  return a;
}

// The parentheses matter: they select the count-and-character constructor, while braces would
// build a two-character string. At 1,000,000 bytes it spans many digest blocks yet stays below the
// 1,048,576-byte file chunk.
const std::string kMillionA(1000000, 'a');

// Runs every digest through one table, so a new vector needs just a row. The empty text is
// included because it still yields a full digest, made from padding alone.
TEST_F(KVEncryptUtilsTest, DigestsMatchPublishedVectors) {
  using Digest = std::function<std::string(std::string_view)>;
  struct Case {
    const char* name;
    Digest digest;
    std::string input;
    const char* expected;
  };
  const Digest md5 = KVEncryptUtils::md5;
  const Digest sha1 = KVEncryptUtils::sha1;
  const Digest sha256 = KVEncryptUtils::sha256;
  const Digest sha256ForString = KVEncryptUtils::sha256ForString;
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const std::vector<Case> cases = {
      // RFC 1321, appendix A.5.
      {"md5", md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5", md5, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"md5", md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"md5", md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"md5", md5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"md5", md5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"md5", md5,
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // FIPS 180-4 examples.
      {"sha1", sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"sha1", sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"sha1", sha1, twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"sha1", sha1, kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"sha256", sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"sha256", sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"sha256", sha256, twoBlocks,
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"sha256", sha256, kMillionA,
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"sha256ForString", sha256ForString, "abc",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const auto& c : cases) {
    // The input is cut to 20 characters in the failure message, otherwise a failing
    // million-character case would flood the log.
    EXPECT_EQ(c.digest(c.input), c.expected) << c.name << " of \"" << c.input.substr(0, 20) << "\"";
  }
}

TEST_F(KVEncryptUtilsTest, DigestsStopAtTheFirstZeroCharacter) {
  // The explicit length 7 is needed: built from the bare literal, the string would end at "abc"
  // and the test would compare equal inputs.
  const std::string withZero("abc\0def", 7);
  EXPECT_EQ(KVEncryptUtils::md5(withZero), KVEncryptUtils::md5("abc"));
  EXPECT_EQ(KVEncryptUtils::sha1(withZero), KVEncryptUtils::sha1("abc"));
  EXPECT_EQ(KVEncryptUtils::sha256(withZero), KVEncryptUtils::sha256("abc"));
  // Both arguments carry a zero character here, so the cut is checked for the text and for the
  // key: 6 key bytes shrink to "Jefe".
  EXPECT_EQ(KVEncryptUtils::hmacSHA256(withZero, std::string("Jefe\0x", 6)),
            KVEncryptUtils::hmacSHA256("abc", "Jefe"));
}

// The keys fall on both sides of SHA-256's 64-byte block: 20 bytes are zero-filled to a block, 131
// bytes are hashed first. None of them contains a zero byte, which matters because the key is cut
// at the first one. Case 5 of the RFC concerns truncated output, for which hmacSHA256 has no
// parameter.
TEST_F(KVEncryptUtilsTest, HmacSha256MatchesRfc4231) {
  struct Case {
    const char* name;
    std::string key;
    std::string data;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"case 1", std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"case 2", "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"case 3", std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"case 4", bytes("0102030405060708090a0b0c0d0e0f10111213141516171819"),
       std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"case 6", std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"case 7", std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The "
       "key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      {"empty key and text", "", "",
       "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (const auto& c : cases) {
    // The text comes first and the key second, the reverse of the field order in the table.
    EXPECT_EQ(KVEncryptUtils::hmacSHA256(c.data, c.key), c.expected) << c.name;
  }
}

TEST_F(KVEncryptUtilsTest, Base64FollowsRfc4648) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  // The lengths 0 to 6 cover each padding form twice: "f" needs two "=", "fo" one and "foo" none,
  // then the same again with a full group in front.
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(KVEncryptUtils::base64EncodeString(plain), encoded);
    EXPECT_EQ(KVEncryptUtils::base64EncodeData(plain), encoded);
    EXPECT_EQ(KVEncryptUtils::base64DecodeString(encoded), plain);
    EXPECT_EQ(KVEncryptUtils::base64DecodeToString(encoded), plain);
  }
  // The 24 bits of 00 ff fe split into 0, 15, 63 and 62, giving "A", "P", "/" and "+". That covers
  // both non-alphanumeric symbols and shows that, unlike the digests, encoding does not stop at a
  // zero byte.
  EXPECT_EQ(KVEncryptUtils::base64EncodeData(std::string("\x00\xff\xfe", 3)), "AP/+");
  EXPECT_EQ(KVEncryptUtils::base64DecodeString("AP/+"), std::string("\x00\xff\xfe", 3));
}

TEST_F(KVEncryptUtilsTest, Base64DecodingRefusesAnythingOutsideTheAlphabet) {
  // Line breaks, spaces, missing or misplaced padding, a stray "!" and the URL-variant symbols "-"
  // and "_" are each refused outright; no decoder here skips them or returns the part before them.
  for (const char* text :
       {"Zm9v\nYmFy", "Zm9v YmFy", "Zm9vYmFy\r\n", "Zm9", "Zg=", "Zm9v!", "Zm-_", "=Zm9", "Zm=v"}) {
    EXPECT_EQ(KVEncryptUtils::base64DecodeString(text), std::nullopt) << text;
    EXPECT_EQ(KVEncryptUtils::base64DecodeToString(text), std::nullopt) << text;
  }
  // Decodes, but is no UTF-8 text.
  EXPECT_EQ(KVEncryptUtils::base64DecodeString("/w=="), std::string("\xff"));
  // The same input passes the byte decoder and fails the text decoder, so the refusal comes from
  // the UTF-8 check and not from the Base64 step.
  EXPECT_EQ(KVEncryptUtils::base64DecodeToString("/w=="), std::nullopt);
  EXPECT_EQ(KVEncryptUtils::base64DecodeToString(KVEncryptUtils::base64EncodeString("中文")),
            "中文");
}

TEST_F(KVEncryptUtilsTest, HexIsLowerCaseOutAndEitherCaseIn) {
  EXPECT_EQ(KVEncryptUtils::hexStringFromData(std::string("\x00\xff\x10\xab", 4)), "00ff10ab");
  EXPECT_EQ(KVEncryptUtils::hexStringFromData(""), "");
  EXPECT_EQ(KVEncryptUtils::dataFromHexString("aBcD"), std::string("\xab\xcd"));
  EXPECT_EQ(KVEncryptUtils::dataFromHexString("00FF"), std::string("\x00\xff", 2));
  EXPECT_EQ(KVEncryptUtils::dataFromHexString(""), std::string());
  // Two reasons for refusal are mixed: "abc", "a" and "ab\n" have an odd length, while "zz", "0x"
  // and "a b " have an even length and fail on a character. A "0x" prefix is therefore not
  // accepted.
  for (const char* refused : {"abc", "a", "zz", "0x", "a b ", "ab\n"}) {
    EXPECT_EQ(KVEncryptUtils::dataFromHexString(refused), std::nullopt) << refused;
  }
}

TEST_F(KVEncryptUtilsTest, UrlEncodingIsStrictRfc3986) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ABCXYZabcxyz0189-._~", "ABCXYZabcxyz0189-._~"},
      {" +/&=?#%", "%20%2B%2F%26%3D%3F%23%25"},
      {"a=1&b=two words", "a%3D1%26b%3Dtwo%20words"},
      {"é", "%C3%A9"},
      {"中", "%E4%B8%AD"},
      {"", ""},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(KVEncryptUtils::urlEncode(plain), encoded);
    EXPECT_EQ(KVEncryptUtils::urlDecode(encoded), plain);
  }
}

TEST_F(KVEncryptUtilsTest, UrlDecodingRefusesBrokenEscapesAndNonUtf8) {
  // Lower-case escapes decode although urlEncode writes upper-case ones, so decoding and encoding
  // again need not give back the same text.
  EXPECT_EQ(KVEncryptUtils::urlDecode("%e4%b8%ad"), "中");
  EXPECT_EQ(KVEncryptUtils::urlDecode("a+b"), "a+b");
  // The first five are malformed escapes. The last three are well-formed escapes whose bytes are
  // not UTF-8: FF occurs in no sequence, C3 lacks its second byte, and C0 80 is an overlong form
  // of the zero character.
  for (const char* refused : {"%", "%2", "abc%", "%zz", "%2g", "%FF", "%C3", "%C0%80"}) {
    EXPECT_EQ(KVEncryptUtils::urlDecode(refused), std::nullopt) << refused;
  }
}

TEST_F(KVEncryptUtilsTest, RandomStringDrawsFromTheAlphabet) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  EXPECT_EQ(KVEncryptUtils::randomString(0), "");
  const std::string text = KVEncryptUtils::randomString(1000);
  ASSERT_EQ(text.size(), 1000u);
  EXPECT_EQ(text.find_first_not_of(alphabet), std::string::npos);
  EXPECT_NE(KVEncryptUtils::randomString(32), KVEncryptUtils::randomString(32));
  // Every character turns up: a draw that left part of the alphabet out would show here.
  const std::string many = KVEncryptUtils::randomString(20000);
  // With 62 characters and 20,000 draws each is expected about 322 times, so the chance of a
  // uniform draw missing one is negligible. A much smaller count would make this check fail now
  // and then.
  EXPECT_EQ(std::set<char>(many.begin(), many.end()).size(), alphabet.size());
}

TEST_F(KVEncryptUtilsTest, RandomDataAndUuid) {
  // Zero bytes is a successful result holding an empty string, distinct from the none that reports
  // a failed random source.
  EXPECT_EQ(KVEncryptUtils::randomData(0), std::string());
  const auto data = KVEncryptUtils::randomData(32);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size(), 32u);
  EXPECT_NE(data, KVEncryptUtils::randomData(32));

  const std::string uuid = KVEncryptUtils::uuid();
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_TRUE(platform::UUID::isValid(uuid));
  EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos);
  // Index 14 is the first digit of the third group (8 digits, hyphen, 4 digits, hyphen), where a
  // UUID keeps its version.
  EXPECT_EQ(uuid[14], '4');
  EXPECT_NE(uuid, KVEncryptUtils::uuid());
}

// Key lengths beyond the 32-byte HMAC output make the derivation join blocks: 40 bytes take one
// whole block and 8 bytes of a second, 64 take two whole ones. The row with embedded zeros shows
// that password and salt are used at full length, unlike the digest and HMAC texts.
TEST_F(KVEncryptUtilsTest, Pbkdf2HmacSha256MatchesPublishedVectors) {
  struct Case {
    std::string password;
    std::string salt;
    uint32_t rounds;
    size_t keyLength;
    const char* expected;
  };
  const std::vector<Case> cases = {
      // RFC 6070's inputs under HMAC-SHA256.
      {"password", "salt", 1, 32,
       "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 2, 32,
       "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"password", "salt", 4096, 32,
       "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
       "89b69d0516f829893c696226650a8687"},
      // RFC 7914, section 11.
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
  };
  for (const auto& c : cases) {
    const auto key = KVEncryptUtils::pbkdf2WithPassword(c.password, c.salt, c.keyLength, c.rounds);
    ASSERT_TRUE(key) << c.password;
    EXPECT_EQ(hex(*key), c.expected) << c.password << " x" << c.rounds;
  }
  // Zero rounds and zero length each give none; in particular, a zero length does not give an
  // empty key as randomData(0) gives empty data.
  EXPECT_EQ(KVEncryptUtils::pbkdf2WithPassword("password", "salt", 32, 0), std::nullopt);
  EXPECT_EQ(KVEncryptUtils::pbkdf2WithPassword("password", "salt", 0, 1), std::nullopt);
}

// The answer is false for filled and empty arguments alike, so it tells a caller nothing about
// whether a signature matches.
TEST_F(KVEncryptUtilsTest, SignatureVerificationIsNotSupported) {
  EXPECT_FALSE(KVEncryptUtils::verifyData("data", "signature", "key"));
  EXPECT_FALSE(KVEncryptUtils::verifyData("", "", ""));
}

// NIST SP 800-38A, F.2.1: CBC-AES128.Encrypt.
TEST_F(KVEncryptUtilsTest, Aes128CbcMatchesNistVectors) {
  const std::string key = bytes("2b7e151628aed2a6abf7158809cf4f3c");
  const std::string iv = bytes("000102030405060708090a0b0c0d0e0f");
  const std::string plain = bytes(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const auto encoded = KVEncryptUtils::aesEncryptToBase64(plain, key, iv);
  ASSERT_TRUE(encoded);
  const auto cipher = KVEncryptUtils::base64DecodeString(*encoded);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 80u);  // four blocks and a full padding block
  // The published vector has no padding, so just its four blocks are compared; the fifth block is
  // the enciphered padding, checked by size alone.
  EXPECT_EQ(hex(cipher->substr(0, 64)),
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  // Only the first 16 bytes of key and IV count.
  EXPECT_EQ(KVEncryptUtils::aesEncryptToBase64(plain, key + "extra", iv + "more"), encoded);
}

TEST_F(KVEncryptUtilsTest, Aes128ToBase64EdgeCases) {
  const std::string key = "0123456789abcdef";
  const std::string iv = "fedcba9876543210";
  const auto empty = KVEncryptUtils::aesEncryptToBase64("", key, iv);
  ASSERT_TRUE(empty);
  // An empty text still enciphers to one whole block of padding, so the result is not an empty
  // string.
  EXPECT_EQ(KVEncryptUtils::base64DecodeString(*empty)->size(), 16u);
  EXPECT_EQ(KVEncryptUtils::aesEncryptToBase64("text", "short", iv), std::nullopt);
  EXPECT_EQ(KVEncryptUtils::aesEncryptToBase64("text", key, "short"), std::nullopt);
}

// NIST SP 800-38A, F.2.5: CBC-AES256.Encrypt. The operation's IV is zero, so the vector's IV is
// folded into the first plaintext block, which leaves every ciphertext block as published.
TEST_F(KVEncryptUtilsTest, Aes256CbcMatchesNistVectors) {
  const std::string key = bytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::string iv = bytes("000102030405060708090a0b0c0d0e0f");
  std::string plain = bytes(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  // CBC XORs the IV into the first block alone; later blocks chain on ciphertext. The block
  // starting 6b c1 be e2, XORed with 00 01 02 03, becomes 6b c0 bc e1. From here on `plain` holds
  // this changed text, which is what the round trips below must return.
  plain.replace(0, 16, xorBytes(plain.substr(0, 16), iv));
  const auto cipher = KVEncryptUtils::aesEncryptData(plain, key);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 80u);
  EXPECT_EQ(hex(cipher->substr(0, 64)),
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
  EXPECT_EQ(KVEncryptUtils::aesDecryptData(*cipher, key), plain);
  EXPECT_EQ(KVEncryptUtils::aesOperation(0, plain, key), cipher);
  EXPECT_EQ(KVEncryptUtils::aesOperation(1, *cipher, key), plain);
  EXPECT_EQ(KVEncryptUtils::aesOperation(2, plain, key), std::nullopt);
}

TEST_F(KVEncryptUtilsTest, AesKeyIsCutOrZeroFilledTo32Bytes) {
  const std::string plain = "the quick brown fox";
  const std::string fortyCharacters = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  const std::string thirtyTwo = fortyCharacters.substr(0, 32);
  const auto withShortKey = KVEncryptUtils::aesEncryptData(plain, "abcde");
  ASSERT_TRUE(withShortKey);
  // Five key characters plus 27 zero bytes make the full 32, so a short key and its zero-filled
  // form are the same key.
  EXPECT_EQ(withShortKey, KVEncryptUtils::aesEncryptData(plain, "abcde" + std::string(27, '\0')));
  EXPECT_NE(withShortKey, KVEncryptUtils::aesEncryptData(plain, "abcdf"));
  EXPECT_EQ(KVEncryptUtils::aesEncryptData(plain, fortyCharacters),
            KVEncryptUtils::aesEncryptData(plain, thirtyTwo));
  // Guards the last key byte: with 31 characters, position 32 is filled with zero instead of "v",
  // and the ciphertext must differ.
  EXPECT_NE(KVEncryptUtils::aesEncryptData(plain, thirtyTwo),
            KVEncryptUtils::aesEncryptData(plain, thirtyTwo.substr(0, 31)));
  EXPECT_EQ(KVEncryptUtils::aesDecryptData(*withShortKey, "abcde"), plain);
}

TEST_F(KVEncryptUtilsTest, AesPadsToTheNextFullBlock) {
  // PKCS#7 adds between 1 and 16 bytes, so the size is (n / 16 + 1) * 16: 15 gives 16, but 16
  // gives 32 because a full block gains another block of padding.
  const std::vector<std::pair<size_t, size_t>> sizes = {{0, 16},  {1, 16},  {15, 16}, {16, 32},
                                                        {17, 32}, {31, 32}, {32, 48}};
  for (const auto& [plainSize, cipherSize] : sizes) {
    const std::string plain(plainSize, 'x');
    const auto cipher = KVEncryptUtils::aesEncryptData(plain, "key");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), cipherSize) << plainSize;
    EXPECT_EQ(KVEncryptUtils::aesDecryptData(*cipher, "key"), plain);
  }
}

TEST_F(KVEncryptUtilsTest, AesDecipherFailures) {
  const auto cipher = KVEncryptUtils::aesEncryptData("secret payload", "right key");
  ASSERT_TRUE(cipher);
  // A wrong key shows itself through invalid padding after deciphering, since the format carries
  // no authentication tag. Fixed texts and the zero IV make the outcome repeatable; other texts or
  // keys could by chance end in valid padding and return garbage bytes instead of none.
  EXPECT_EQ(KVEncryptUtils::aesDecryptData(*cipher, "wrong key"), std::nullopt);
  EXPECT_EQ(KVEncryptUtils::aesDecryptData(cipher->substr(0, 15), "right key"), std::nullopt);
  // Even an empty plaintext enciphers to 16 bytes, so empty ciphertext cannot be a valid message
  // and is refused.
  EXPECT_EQ(KVEncryptUtils::aesDecryptData("", "right key"), std::nullopt);

  const auto text = KVEncryptUtils::aesEncryptString("订单 order #42", "right key");
  ASSERT_TRUE(text);
  EXPECT_EQ(KVEncryptUtils::aesDecryptString(*text, "right key"), "订单 order #42");
  // Failure is reported as the empty text, which is also what an enciphered empty text deciphers
  // to; callers that must tell them apart need aesDecryptData.
  EXPECT_EQ(KVEncryptUtils::aesDecryptString(*text, "wrong key"), "");
  EXPECT_EQ(KVEncryptUtils::aesDecryptString("not base64!", "right key"), "");
  // This Base64 is valid but decodes to 5 bytes, less than a block, so the failure arises in
  // deciphering and not in decoding as in the case above.
  EXPECT_EQ(
      KVEncryptUtils::aesDecryptString(KVEncryptUtils::base64EncodeData("short"), "right key"), "");
}

TEST_F(KVEncryptUtilsTest, FileHashOfKnownContent) {
  const std::string path = writeFile("million.txt", kMillionA);
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(path, "MD5"), "7707d6ae4e027c70eea2a935c2296f21");
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(path, "SHA1"),
            "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(path, "SHA256"),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

  const std::string empty = writeFile("empty.bin", "");
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(empty, "MD5"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(empty, "SHA1"),
            "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(empty, "SHA256"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(KVEncryptUtilsTest, FileHashRefusals) {
  const std::string path = writeFile("data.txt", "abc");
  // Algorithm names are matched exactly, including case, so a near miss gives none instead of
  // falling back to a default.
  for (const char* algorithm : {"sha256", "md5", "SHA-256", "SHA512", ""}) {
    EXPECT_EQ(KVEncryptUtils::calculateFileHash(path, algorithm), std::nullopt) << algorithm;
  }
  EXPECT_EQ(KVEncryptUtils::calculateFileHash((env.dataDirectory() / "missing").string(), "MD5"),
            std::nullopt);
  EXPECT_EQ(KVEncryptUtils::calculateFileHash("", "MD5"), std::nullopt);
  // A directory exists, and on POSIX systems can even be opened for reading, but its content
  // cannot be read as a file, so this reaches beyond the missing-path case.
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(env.dataDirectory().string(), "MD5"), std::nullopt);
}

TEST_F(KVEncryptUtilsTest, FileHashReadsOneMebibyteChunks) {
  std::string content(3 * 1024 * 1024, '\0');
  // Since 7 and 26 share no factor, the letters run through the whole alphabet: a, h, o, v, c and
  // so on. No zero byte remains, which the comparison below needs because sha256 stops at the
  // first one. A chunk is not a multiple of 26 long, so the three chunks begin with different
  // letters and a repeated or swapped chunk would alter the digest.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i * 7 % 26);
  const std::string path = writeFile("three.bin", content);
  std::vector<size_t> reads;
  const auto digest = KVEncryptUtils::calculateFileHash(
      path, "SHA256", [&reads](size_t bytesRead) { reads.push_back(bytesRead); });
  EXPECT_EQ(digest, KVEncryptUtils::sha256(content));
  // The file is an exact multiple of the chunk size, so the end is noticed by a further read of 0
  // bytes, which the observer also hears about. Changing kFileHashChunkSize means changing this
  // list.
  EXPECT_EQ(reads, (std::vector<size_t>{1048576, 1048576, 1048576, 0}));
  EXPECT_EQ(KVEncryptUtils::calculateFileHash(path, "SHA256"), digest);
}

TEST_F(KVEncryptUtilsTest, SafeToCallFromManyThreadsAtOnce) {
  // Reference results are computed on one thread before the others start, then read by all of them
  // without being modified.
  const std::string md5 = KVEncryptUtils::md5("abc");
  const std::string mac = KVEncryptUtils::hmacSHA256("what do ya want for nothing?", "Jefe");
  const auto cipher = KVEncryptUtils::aesEncryptData("payload", "key");
  std::vector<std::thread> threads;
  // Each thread writes its own element, and the vector is sized beforehand, so no lock is needed.
  // The element type matters: in a std::vector<bool>, neighbouring elements may share storage and
  // the writes would race.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop changes it while threads run; the other locals are
    // captured by reference and must outlive the threads.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (KVEncryptUtils::md5("abc") != md5) ++mismatches[t];
        if (KVEncryptUtils::hmacSHA256("what do ya want for nothing?", "Jefe") != mac) {
          ++mismatches[t];
        }
        if (KVEncryptUtils::aesEncryptData("payload", "key") != cipher) ++mismatches[t];
        if (KVEncryptUtils::randomString(8).size() != 8) ++mismatches[t];
      }
    });
  }
  // Joining must come before the counters are read, and before the referenced locals go out of
  // scope; destroying a thread that is still joinable would end the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, (std::vector<int>(4, 0)));
}

}  // namespace
}  // namespace orvane
