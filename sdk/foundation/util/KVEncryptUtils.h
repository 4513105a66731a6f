#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Digests, HMAC, Base64, AES, percent-encoding, random values, key derivation and file hashes,
// all from the platform's cryptographic library. Stateless; every operation may be called from
// any thread. Texts are UTF-8; byte buffers are std::string of raw bytes. Hex output is lower
// case, two digits per byte. Nothing here throws or logs.
class KVEncryptUtils {
 public:
  // Digest texts stop at the first zero character, as the C-string form of the text does.
  static std::string md5(std::string_view text);
  static std::string sha1(std::string_view text);
  static std::string sha256(std::string_view text);
  static std::string sha256ForString(std::string_view text);
  // HMAC-SHA256 with the key's bytes (up to its first zero character) as key.
  static std::string hmacSHA256(std::string_view text,
                                std::string_view key);  // hmacSHA256:withKey:

  static std::string base64EncodeData(std::string_view bytes);
  static std::string base64EncodeString(std::string_view text);
  // None for anything but canonical padded Base64 (white space and line breaks included).
  static std::optional<std::string> base64DecodeString(std::string_view text);
  // None also when the decoded bytes are not UTF-8.
  static std::optional<std::string> base64DecodeToString(std::string_view text);

  // AES-256-CBC, zero IV, PKCS#7. The key's UTF-8 bytes, cut or zero-filled to 32 bytes.
  static std::optional<std::string> aesEncryptData(
      std::string_view data,
      std::string_view key);  // aesEncryptData:withKey:
  static std::optional<std::string> aesDecryptData(
      std::string_view data,
      std::string_view key);  // aesDecryptData:withKey:
  // Enciphered, then Base64.
  static std::optional<std::string> aesEncryptString(
      std::string_view text, std::string_view key);  // aesEncryptString:withKey:
  // Base64 text in; an undecodable, undecipherable or non-UTF-8 input gives the empty text.
  static std::string aesDecryptString(std::string_view base64Text,
                                      std::string_view key);  // aesDecryptString:withKey:
  // operation 0 enciphers, 1 deciphers; none for another operation or a failure status.
  static std::optional<std::string> aesOperation(int operation, std::string_view data,
                                                 std::string_view key);  // aesOperation:data:key:

  // AES-128-CBC, PKCS#7, to Base64: the first 16 bytes of key and IV. A key or IV shorter than 16
  // bytes is refused (none) rather than padded with whatever follows it.
  static std::optional<std::string> aesEncryptToBase64(
      std::string_view text, std::string_view key,
      std::string_view iv);  // aesEncryptToBase64:key:iv:

  // RFC 3986: everything outside A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex) per byte.
  static std::string urlEncode(std::string_view text);
  // None when a "%" is not followed by two hex digits or the result is not UTF-8. "+" stays "+".
  static std::optional<std::string> urlDecode(std::string_view text);

  // `length` characters drawn uniformly from a-z A-Z 0-9; the empty text if the random source
  // fails or the length cannot be allocated.
  static std::string randomString(size_t length);
  // `length` bytes from the secure random source; none when it fails.
  static std::optional<std::string> randomData(size_t length);
  // A fresh version 4 UUID, upper case, 8-4-4-4-12.
  static std::string uuid();

  // PBKDF2 with HMAC-SHA256. None when the derivation fails (a key length or round count of 0,
  // or one the library cannot take).
  static std::optional<std::string> pbkdf2WithPassword(
      std::string_view password, std::string_view salt, size_t keyLength,
      uint32_t rounds);  // pbkdf2WithPassword:salt:keyLength:rounds:

  // Signature verification is not supported: always false.
  static bool verifyData(std::string_view data, std::string_view signature,
                         std::string_view publicKey);  // verifyData:signature:publicKey:

  static std::string hexStringFromData(std::string_view bytes);
  // None for an odd length or a character that is not a hex digit.
  static std::optional<std::string> dataFromHexString(std::string_view hex);

  // The file's digest under "MD5", "SHA1" or "SHA256" (exactly), read in 1 MiB chunks; none for a
  // missing or unreadable file or another algorithm name.
  static std::optional<std::string> calculateFileHash(
      const std::string& path, std::string_view algorithm);  // calculateFileHash:algorithm:

  // The same, telling `onChunk` the size of every read, the last (empty) one included: a
  // progress hook for callers hashing large files.
  using ChunkObserver = std::function<void(size_t bytesRead)>;
  static std::optional<std::string> calculateFileHash(const std::string& path,
                                                      std::string_view algorithm,
                                                      const ChunkObserver& onChunk);

  static constexpr size_t kFileHashChunkSize = 1024 * 1024;
};

}  // namespace orvane
