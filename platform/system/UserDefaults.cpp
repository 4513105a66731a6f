#include "platform/system/UserDefaults.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "platform/base/Base64.h"
#include "platform/base/Description.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform {

namespace {

constexpr std::string_view kStandardSuiteName = "standard";
constexpr const char* kDateTag = "$date";
constexpr const char* kDataTag = "$data";

struct DefaultsConfig {
  std::mutex mutex;
  std::shared_ptr<StorageBackend> storage;
  std::atomic<size_t> synchronizeCount{0};
};

DefaultsConfig& config() {
  // Outlives every store.
  static auto* c = ProcessState::make<DefaultsConfig>("UserDefaults settings", [] {
    UserDefaults::setStorage(nullptr);
    UserDefaults::Sandbox::reset();
  });
  return *c;
}

std::shared_ptr<StorageBackend> makeFileStorage() {
  return std::make_shared<FileStorageBackend>(
      [] {
        auto library = Files::libraryDirectory();
        return library.empty() ? library : library / "Preferences";
      },
      ".json", 0644);
}

void logError(const std::string& text) {
  SystemLog::write("com.orvane", "UserDefaults", LogType::Error, true, text);
}

bool isTagged(const Json& value, const char* tag) {
  return value.is_object() && value.size() == 1 && value.contains(tag);
}

int64_t clampToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

std::optional<int64_t> numberAsInteger(const Json& value) {
  if (value.is_number_unsigned()) {
    auto u = value.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) return clampToInt64(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return std::nullopt;
}

std::string_view skipSpaces(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\n\r\f\v");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The leading integer of a string, saturating, as the original's integerValue reads it.
std::optional<int64_t> leadingInteger(std::string_view text) {
  text = skipSpaces(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  uint64_t magnitude = 0;
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    auto digit = static_cast<uint64_t>(c - '0');
    if (magnitude > (kLimit - digit) / 10) {
      magnitude = kLimit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    return magnitude == kLimit ? std::numeric_limits<int64_t>::min()
                               : -static_cast<int64_t>(magnitude);
  }
  return magnitude >= kLimit ? std::numeric_limits<int64_t>::max()
                             : static_cast<int64_t>(magnitude);
}

std::optional<double> leadingDouble(std::string_view text) {
  text = skipSpaces(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool stringAsBool(std::string_view text) {
  text = skipSpaces(text);
  if (text.empty()) return false;
  char first = text[0];
  if (first == 'Y' || first == 'y' || first == 'T' || first == 't') return true;
  auto number = leadingInteger(text);
  return number && *number != 0;
}

}  // namespace

// The stores of this process run, one per suite name; destroyed at teardown.
class UserDefaults::Suites : public SharedInstance<UserDefaults::Suites> {
 public:
  UserDefaults& get(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& slot = stores_[name];
    if (!slot) {
      slot.reset(new UserDefaults(name, storage()));
      slot->load();
    }
    return *slot;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<UserDefaults>> stores_;
};

UserDefaults& UserDefaults::standardUserDefaults() {
  return Suites::shared()->get(std::string(kStandardSuiteName));
}

UserDefaults& UserDefaults::suite(const std::string& name) {
  return Suites::shared()->get(name.empty() ? std::string(kStandardSuiteName) : name);
}

void UserDefaults::setStorage(std::shared_ptr<StorageBackend> storage) {
  auto& c = config();
  std::lock_guard lock(c.mutex);
  c.storage = std::move(storage);
}

std::shared_ptr<StorageBackend> UserDefaults::storage() {
  auto& c = config();
  std::lock_guard lock(c.mutex);
  if (!c.storage) c.storage = makeFileStorage();
  return c.storage;
}

size_t UserDefaults::Sandbox::synchronizeCount() { return config().synchronizeCount.load(); }

void UserDefaults::Sandbox::reset() { config().synchronizeCount = 0; }

UserDefaults::UserDefaults(std::string name, std::shared_ptr<StorageBackend> storage)
    : name_(std::move(name)), storage_(std::move(storage)) {}

void UserDefaults::load() {
  std::lock_guard lock(mutex_);
  auto loaded = storage_->load(name_);
  std::string problem;
  switch (loaded.state) {
    case StorageBackend::Loaded::State::Missing:
      return;
    case StorageBackend::Loaded::State::Unreadable:
      problem = loaded.error;
      break;
    case StorageBackend::Loaded::State::Present: {
      bool tooDeep = false;
      Json parsed = parseOutsideJson(loaded.bytes, &tooDeep);
      if (parsed.is_object()) {
        values_ = std::move(parsed);
        return;
      }
      problem = tooDeep                 ? "nested too deeply"
                : parsed.is_discarded() ? "not valid JSON"
                                        : "not a JSON object";
      break;
    }
  }
  std::string aside = storage_->setAside(name_);
  logError("suite \"" + name_ + "\" could not be read (" + problem + "); moved aside to " + aside +
           ", starting empty");
}

std::optional<Json> UserDefaults::valueFor(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

std::optional<Json> UserDefaults::objectForKey(std::string_view key) const { return valueFor(key); }

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_boolean() || value->is_number()) return description(*value);
  return std::nullopt;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value) return 0;
  if (value->is_string()) return leadingInteger(value->get_ref<const std::string&>()).value_or(0);
  return numberAsInteger(*value).value_or(0);
}

double UserDefaults::doubleForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value) return 0.0;
  if (value->is_string()) return leadingDouble(value->get_ref<const std::string&>()).value_or(0.0);
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  return 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_string()) return stringAsBool(value->get_ref<const std::string&>());
  if (value->is_number()) return value->get<double>() != 0.0;
  return false;
}

std::optional<Json> UserDefaults::arrayForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value || !value->is_array()) return std::nullopt;
  return value;
}

std::optional<Json> UserDefaults::dictionaryForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value || !value->is_object() || isTagged(*value, kDateTag) || isTagged(*value, kDataTag)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int64_t> UserDefaults::dateForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value || !isTagged(*value, kDateTag)) return std::nullopt;
  const Json& millis = (*value)[kDateTag];
  if (!millis.is_number()) return std::nullopt;
  return numberAsInteger(millis);
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const {
  auto value = valueFor(key);
  if (!value || !isTagged(*value, kDataTag)) return std::nullopt;
  const Json& text = (*value)[kDataTag];
  if (!text.is_string()) return std::nullopt;
  return base64Decode(text.get_ref<const std::string&>());
}

void UserDefaults::setObject(Json value, std::string_view key) {
  if (value.is_null()) return write(key, std::nullopt);
  write(key, std::move(value));
}

void UserDefaults::setString(std::string_view value, std::string_view key) {
  write(key, Json(std::string(value)));
}

void UserDefaults::setInteger(int64_t value, std::string_view key) { write(key, Json(value)); }

void UserDefaults::setDouble(double value, std::string_view key) { write(key, Json(value)); }

void UserDefaults::setBool(bool value, std::string_view key) { write(key, Json(value)); }

void UserDefaults::setDate(int64_t wallMillis, std::string_view key) {
  write(key, Json{{kDateTag, wallMillis}});
}

void UserDefaults::setData(std::string_view bytes, std::string_view key) {
  write(key, Json{{kDataTag, base64Encode(bytes)}});
}

void UserDefaults::removeObjectForKey(std::string_view key) { write(key, std::nullopt); }

bool UserDefaults::synchronize() {
  ++config().synchronizeCount;
  std::lock_guard lock(mutex_);
  return !dirty_ || saveLocked();
}

Json UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void UserDefaults::write(std::string_view key, std::optional<Json> value) {
  std::lock_guard lock(mutex_);
  if (value) {
    values_[std::string(key)] = std::move(*value);
  } else {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
  }
  dirty_ = true;
  saveLocked();
}

bool UserDefaults::saveLocked() {
  // Text that is not UTF-8 is stored with replacement characters rather than refused.
  std::string bytes = values_.dump(2, ' ', false, Json::error_handler_t::replace);
  auto result = storage_->save(name_, bytes);
  if (!result) {
    logError("suite \"" + name_ + "\" could not be saved: " + result.error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace orvane::platform
