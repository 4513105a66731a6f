#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/base/Json.h"
#include "platform/base/format.h"

namespace orvane {

// A format and its arguments taken now and rendered later, elsewhere, with exactly the text
// orvane::format would have given at the time of the call.
//
// Taking them copies each argument's value, as its conversion will need it, into one buffer: a
// number as its bits, a text as its bytes, a JSON value as a flat copy of its tree (a tenth of
// the cost of copying the value itself, and far less than writing its JSON text). Rendering
// rebuilds the arguments from the buffer and formats them. A record with description() is
// described when taken, as format does.
class DeferredFormat {
 public:
  DeferredFormat() = default;

  template <class... Args>
  static DeferredFormat capture(const char* fmt, const Args&... args) {
    return captureInto(std::string(), fmt, args...);
  }
  // The same in `storage`, whose room is used before any is allocated (see release()).
  template <class... Args>
  static DeferredFormat captureInto(std::string storage, const char* fmt, const Args&... args) {
    DeferredFormat deferred;
    deferred.bytes_ = std::move(storage);
    const std::string_view format = fmt ? std::string_view(fmt) : std::string_view();
    // One allocation for the usual call: the format and room for a few arguments.
    deferred.reserve(format.size() + 16 * sizeof...(Args) + 16);
    deferred.putText(format);
    deferred.putByte('\0');  // so that the format is read back in place as a C string
    (deferred.put(args), ...);
    return deferred;
  }

  std::string render() const;
  bool empty() const { return used_ == 0; }
  // Hands over the buffer, for a later captureInto to reuse; this is empty afterwards.
  std::string release() {
    used_ = 0;
    return std::exchange(bytes_, std::string());
  }

 private:
  // What each captured value starts with.
  enum class Tag : char {
    Bool,
    Char,
    Signed,
    Unsigned,
    Double,
    Pointer,
    Text,
    Json,
  };

  template <class T>
  void put(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Json>) {
      putJsonArgument(value);
    } else if constexpr (format_detail::IsOptional<U>::value) {
      if (value) {
        put(*value);
      } else {
        putTagged(Tag::Text, "(null)");
      }
    } else if constexpr (std::is_same_v<U, bool>) {
      putTag(Tag::Bool);
      putByte(value ? 1 : 0);
    } else if constexpr (std::is_same_v<U, char>) {
      putTag(Tag::Char);
      putByte(value);
    } else if constexpr (std::is_enum_v<U>) {
      put(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
      putTag(Tag::Signed);
      putRaw(static_cast<int64_t>(value));
      putByte(static_cast<char>(sizeof(U)));
    } else if constexpr (std::is_integral_v<U>) {
      putTag(Tag::Unsigned);
      putRaw(static_cast<uint64_t>(value));
      putByte(static_cast<char>(sizeof(U)));
    } else if constexpr (std::is_floating_point_v<U>) {
      putTag(Tag::Double);
      putRaw(static_cast<double>(value));
    } else if constexpr (std::is_null_pointer_v<U>) {
      putTagged(Tag::Text, "(null)");
    } else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char> ||
                         std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
      const char* text = value;
      putTagged(Tag::Text, text ? std::string_view(text) : std::string_view("(null)"));
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
      putTagged(Tag::Text, std::string_view(value));
    } else if constexpr (requires { std::string(value.description()); }) {
      putTagged(Tag::Text, std::string(value.description()));
    } else if constexpr (std::is_pointer_v<U>) {
      putTag(Tag::Pointer);
      putRaw(reinterpret_cast<uintptr_t>(static_cast<const void*>(value)));
    } else {
      putJsonArgument(Json(value));
    }
  }

  // `bytes` more, from used_ on; the pointer holds until the next call.
  char* room(size_t bytes) {
    if (bytes_.size() - used_ < bytes) reserve(bytes);
    char* at = bytes_.data() + used_;
    used_ += bytes;
    return at;
  }
  void reserve(size_t more);
  void putByte(char byte) { *room(1) = byte; }
  void putTag(Tag tag) { putByte(static_cast<char>(tag)); }
  void putTagged(Tag tag, std::string_view text) {
    putTag(tag);
    putText(text);
  }
  template <class T>
  void putRaw(T value) {
    std::memcpy(room(sizeof(T)), &value, sizeof(T));
  }
  void putText(std::string_view text) {
    char* at = room(sizeof(uint64_t) + text.size());
    const uint64_t size = text.size();
    std::memcpy(at, &size, sizeof size);
    if (!text.empty()) std::memcpy(at + sizeof size, text.data(), text.size());  // none: no data
  }
  void putJsonArgument(const Json& value);
  void putJson(const Json& value);

  class Reader;

  // The buffer is grown, never shrunk, so a reused one costs no clearing: its first used_ bytes
  // hold the capture.
  std::string bytes_;
  size_t used_ = 0;
};

}  // namespace orvane
