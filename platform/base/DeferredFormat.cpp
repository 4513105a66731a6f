/*
 * Stores a format and its arguments in one flat byte buffer and rebuilds them from it for
 * rendering. The buffer holds the format as a length-prefixed text with a closing '\0', then the
 * arguments one after another, each led by a tag. JSON trees are written depth first, with counts
 * in place of end markers. Nothing in the buffer describes this layout, so Reader has to mirror
 * the put methods step by step and both must change together. Rendering only reads, so it can be
 * repeated.
 */
#include "platform/base/DeferredFormat.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "platform/base/Description.h"

namespace orvane {

namespace {

// A JSON node's kind in the flat copy.
enum class FlatNode : char {
  // Each kind is stored as one byte; a new one needs a case in both putJson and Reader::json.
  Null,
  Bool,
  Signed,
  Unsigned,
  Double,
  String,
  Array,
  Object,
  Binary,
  Discarded,
};

}  // namespace

void DeferredFormat::putJsonArgument(const Json& value) {
  // As format_detail::Arg::json takes a value.
  switch (value.type()) {
    case Json::value_t::boolean:
      put(value.get<bool>());
      return;
    case Json::value_t::number_integer:
      // The byte after the value is the integer's width, 8 because JSON integers are taken as
      // 64-bit here. Reader::argument hands it to the Arg along with the value.
      putTag(Tag::Signed);
      putRaw(value.get<int64_t>());
      putByte(8);
      return;
    case Json::value_t::number_unsigned:
      putTag(Tag::Unsigned);
      putRaw(value.get<uint64_t>());
      putByte(8);
      return;
    case Json::value_t::number_float:
      put(value.get<double>());
      return;
    case Json::value_t::string:
      // A string at the top level is stored as plain text, which spares rendering the rebuild of a
      // Json.
      putTagged(Tag::Text, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array:
    case Json::value_t::object:
      // Containers are only copied here; producing their text, the costly part, waits for
      // Reader::argument.
      putTag(Tag::Json);
      putJson(value);
      return;
    default:
      break;
  }
  // Null, binary and discarded values are described at once. A JSON null becomes "<null>", unlike
  // the "(null)" that put stores for a null pointer or an absent optional.
  putTagged(Tag::Text, description(value));
}

void DeferredFormat::reserve(size_t more) {
  // Resizes instead of reserving capacity, because room() hands out addresses within the string's
  // length. With 100 bytes, all used, and 8 more wanted, the new size is max(200, 172) = 200.
  // Addresses obtained earlier may no longer hold.
  bytes_.resize(std::max(bytes_.size() * 2, used_ + more + 64));
}

// Recurses once per level of nesting, writing a node's kind before its content.
void DeferredFormat::putJson(const Json& value) {
  auto node = [this](FlatNode kind) { putByte(static_cast<char>(kind)); };
  switch (value.type()) {
    case Json::value_t::boolean:
      node(FlatNode::Bool);
      putByte(value.get_ref<const Json::boolean_t&>() ? 1 : 0);
      return;
    case Json::value_t::number_integer:
      node(FlatNode::Signed);
      putRaw(value.get_ref<const Json::number_integer_t&>());
      return;
    case Json::value_t::number_unsigned:
      node(FlatNode::Unsigned);
      putRaw(value.get_ref<const Json::number_unsigned_t&>());
      return;
    case Json::value_t::number_float:
      node(FlatNode::Double);
      putRaw(value.get_ref<const Json::number_float_t&>());
      return;
    case Json::value_t::string:
      node(FlatNode::String);
      putText(value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      const auto& items = value.get_ref<const Json::array_t&>();
      node(FlatNode::Array);
      // The count comes first: it is how the reader knows where the array ends, and it lets the
      // reader reserve space.
      putRaw(static_cast<uint64_t>(items.size()));
      for (const Json& item : items) putJson(item);
      return;
    }
    case Json::value_t::object: {
      const auto& members = value.get_ref<const Json::object_t&>();
      node(FlatNode::Object);
      putRaw(static_cast<uint64_t>(members.size()));
      for (const auto& [key, member] : members) {
        putText(key);
        putJson(member);
      }
      return;
    }
    case Json::value_t::binary: {
      const auto& binary = value.get_binary();
      node(FlatNode::Binary);
      putText(std::string_view(reinterpret_cast<const char*>(binary.data()), binary.size()));
      // The flag and an 8-byte subtype are written even when there is none, so the reader consumes
      // the same length either way, and a subtype of 0 stays distinct from no subtype.
      putByte(binary.has_subtype() ? 1 : 0);
      putRaw(static_cast<uint64_t>(binary.has_subtype() ? binary.subtype() : 0));
      return;
    }
    case Json::value_t::discarded:
      node(FlatNode::Discarded);
      return;
    case Json::value_t::null:
      node(FlatNode::Null);
      return;
  }
}

// Reads the buffer back in the order it was written.
class DeferredFormat::Reader {
 public:
  // Borrows the bytes, which must stay unchanged while the reader and the views from text() are in
  // use. Each read moves one shared position, so taking a byte too many or too few shifts
  // everything after it.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool atEnd() const { return at_ >= bytes_.size(); }

  char byte() { return bytes_[at_++]; }

  template <class T>
  T raw() {
    T value;
    // Values follow one another without padding, so they can sit at any offset; memcpy reads them
    // without needing alignment.
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }

  std::string_view text() {
    const auto size = static_cast<size_t>(raw<uint64_t>());
    std::string_view out = bytes_.substr(at_, size);
    at_ += size;
    return out;
  }

  format_detail::Arg argument() {
    using format_detail::Arg;
    switch (static_cast<Tag>(byte())) {
      case Tag::Bool:
        return Arg::boolean(byte() != 0);
      case Tag::Char:
        return Arg::character(byte());
      case Tag::Signed: {
        // Read in a statement of its own, because the value precedes its width in the buffer and
        // C++ leaves the evaluation order of function arguments open. The unsigned case does the
        // same.
        const auto value = raw<int64_t>();
        return Arg::signedInt(value, byte());
      }
      case Tag::Unsigned: {
        const auto value = raw<uint64_t>();
        return Arg::unsignedInt(value, byte());
      }
      case Tag::Double:
        return Arg::floating(raw<double>());
      case Tag::Pointer:
        // The address as the caller passed it, only ever printed.
        return Arg::address(
            reinterpret_cast<const void*>(raw<uintptr_t>()));  // NOLINT(performance-no-int-to-ptr)
      case Tag::Text:
        return Arg::string(text());
      case Tag::Json:
        return Arg::string(description(json()));
    }
    return Arg::string("");
  }

  Json json() {
    switch (static_cast<FlatNode>(byte())) {
      case FlatNode::Null:
        return Json(nullptr);
      case FlatNode::Bool:
        return Json(byte() != 0);
      case FlatNode::Signed:
        return Json(raw<int64_t>());
      case FlatNode::Unsigned:
        return Json(raw<uint64_t>());
      case FlatNode::Double:
        return Json(raw<double>());
      case FlatNode::String:
        return Json(std::string(text()));
      case FlatNode::Array: {
        Json array = Json::array();
        auto& items = array.get_ref<Json::array_t&>();
        const auto count = static_cast<size_t>(raw<uint64_t>());
        items.reserve(count);
        for (size_t i = 0; i < count; ++i) items.push_back(json());
        return array;
      }
      case FlatNode::Object: {
        Json object = Json::object();
        // Filled through the underlying container, since operator[] would first search the members
        // already there for each new key.
        auto& members = object.get_ref<Json::object_t&>();
        const auto count = static_cast<size_t>(raw<uint64_t>());
        members.reserve(count);
        for (size_t i = 0; i < count; ++i) {
          // Taken before json() runs, as the key precedes its value in the buffer and both calls
          // advance the position.
          std::string key(text());
          // Keys were unique where they came from: appended as they are, in their order.
          members.emplace_back(std::move(key), json());
        }
        return object;
      }
      case FlatNode::Binary: {
        const std::string_view bytes = text();
        Json::binary_t::container_type data(bytes.begin(), bytes.end());
        const bool hasSubtype = byte() != 0;
        const auto subtype = raw<uint64_t>();
        return hasSubtype ? Json::binary(std::move(data), subtype) : Json::binary(std::move(data));
      }
      case FlatNode::Discarded:
        return Json(Json::value_t::discarded);
    }
    return Json(nullptr);
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

std::string DeferredFormat::render() const {
  // Means nothing was captured, or the buffer was released. Even an empty or null format takes 9
  // bytes: 8 for its length and 1 for the '\0'.
  if (used_ == 0) return {};
  Reader reader(std::string_view(bytes_.data(), used_));
  const char* fmt = reader.text().data();  // followed by its '\0'
  (void)reader.byte();
  // The usual line has a few arguments: they stay on the stack.
  constexpr size_t kInlineArgs = 8;
  std::array<format_detail::Arg, kInlineArgs> inlineArgs;
  std::vector<format_detail::Arg> moreArgs;
  size_t count = 0;
  while (!reader.atEnd()) {
    if (count < kInlineArgs) {
      inlineArgs[count++] = reader.argument();
      continue;
    }
    // True just once, at the ninth argument: the first eight move over so that all of them lie in
    // one contiguous run, in order, as positional conversions such as %10$@ and %1$@ need. With
    // ten arguments, eight are moved and two appended.
    if (moreArgs.empty()) {
      moreArgs.assign(std::make_move_iterator(inlineArgs.begin()),
                      std::make_move_iterator(inlineArgs.end()));
    }
    moreArgs.push_back(reader.argument());
  }
  if (!moreArgs.empty()) return format_detail::render(fmt, moreArgs);
  return format_detail::render(fmt, std::span<const format_detail::Arg>(inlineArgs.data(), count));
}

}  // namespace orvane
