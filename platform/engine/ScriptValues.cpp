#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/JsonDepth.h"
#include "platform/engine/ScriptEngineImpl.h"

namespace orvane::platform::engine::detail {

std::string toStdString(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!value.IsEmpty() && value->IsString()) {
    // Written once, straight into the result: script texts pass here on every native call.
    v8::Local<v8::String> string = value.As<v8::String>();
    if (string->IsOneByte()) {
      // Mostly ASCII, which is its own UTF-8: a plain copy.
      const int length = string->Length();
      std::string text(static_cast<size_t>(length), '\0');
      string->WriteOneByte(isolate, reinterpret_cast<uint8_t*>(text.data()), 0, length,
                           v8::String::NO_NULL_TERMINATION);
      if (std::all_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return text;
      }
    }
    std::string text(static_cast<size_t>(string->Utf8Length(isolate)), '\0');
    const int written =
        string->WriteUtf8(isolate, text.data(), static_cast<int>(text.size()), nullptr,
                          v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
    text.resize(static_cast<size_t>(std::max(written, 0)));
    return text;
  }
  v8::String::Utf8Value utf8(isolate, value);
  return *utf8 ? std::string(*utf8, static_cast<size_t>(utf8.length())) : std::string();
}

v8::MaybeLocal<v8::String> newString(v8::Isolate* isolate, std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // ASCII needs no decoding.
    return v8::String::NewFromOneByte(isolate, reinterpret_cast<const uint8_t*>(text.data()),
                                      v8::NewStringType::kNormal, static_cast<int>(text.size()));
  }
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()));
}

Json toJson(v8::Isolate* isolate, v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || value->IsUndefined() || value->IsNull()) return Json(nullptr);
  if (value->IsBoolean()) return Json(value->BooleanValue(isolate));
  if (value->IsNumber()) {
    double number = value.As<v8::Number>()->Value();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
      return Json(static_cast<int64_t>(number));
    }
    return Json(number);
  }
  if (value->IsString()) return Json(toStdString(isolate, value));
  if (value->IsFunction() || value->IsSymbol()) return Json(nullptr);
  v8::TryCatch tryCatch(isolate);  // a throwing toJSON gives null, not an exception
  v8::Local<v8::String> text;
  if (!v8::JSON::Stringify(context, value).ToLocal(&text)) return Json(nullptr);
  // Script can build values deeper than any later walk of them may go.
  Json parsed = parseOutsideJson(toStdString(isolate, text));
  return parsed.is_discarded() ? Json(nullptr) : parsed;
}

v8::Local<v8::Value> toV8(v8::Isolate* isolate, v8::Local<v8::Context> context, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return v8::Null(isolate);
    case Json::value_t::boolean:
      return v8::Boolean::New(isolate, value.get<bool>());
    case Json::value_t::number_integer:
      return v8::Number::New(isolate, static_cast<double>(value.get<int64_t>()));
    case Json::value_t::number_unsigned:
      return v8::Number::New(isolate, static_cast<double>(value.get<uint64_t>()));
    case Json::value_t::number_float:
      return v8::Number::New(isolate, value.get<double>());
    case Json::value_t::string: {
      v8::Local<v8::String> string;
      if (newString(isolate, value.get_ref<const std::string&>()).ToLocal(&string)) return string;
      return v8::Undefined(isolate);
    }
    default: {
      std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
      v8::Local<v8::String> string;
      v8::Local<v8::Value> parsed;
      v8::TryCatch tryCatch(isolate);
      if (newString(isolate, text).ToLocal(&string) &&
          v8::JSON::Parse(context, string).ToLocal(&parsed)) {
        return parsed;
      }
      return v8::Undefined(isolate);
    }
  }
}

}  // namespace orvane::platform::engine::detail
