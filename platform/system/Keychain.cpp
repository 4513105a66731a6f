#include "platform/system/Keychain.h"

#include <algorithm>

#include "platform/base/Base64.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"
#include "platform/base/ProcessState.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform {

namespace {

constexpr const char* kDocumentName = "keychain";
constexpr int kFormatVersion = 1;

struct KeychainConfig {
  std::mutex mutex;
  std::shared_ptr<StorageBackend> storage;
  bool locked = false;
  std::optional<OSStatus> copyMatchingFailure;
};

KeychainConfig& config() {
  // Outlives the keychain; the file backend again, unlocked and without failures when reset.
  static auto* c = ProcessState::make<KeychainConfig>("Keychain settings", [] {
    Keychain::setStorage(nullptr);
    Keychain::Sandbox::clearFailures();
  });
  return *c;
}

void logError(const std::string& text) {
  SystemLog::write("com.orvane", "Keychain", LogType::Error, true, text);
}

std::optional<KeychainItem> itemFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const std::string* service = jsonStringMember(json, "service");
  const std::string* account = jsonStringMember(json, "account");
  const std::string* accessible = jsonStringMember(json, "accessible");
  const std::string* data = jsonStringMember(json, "data");
  if (!service || !account || !accessible || !data) return std::nullopt;
  auto bytes = base64Decode(*data);
  if (!bytes) return std::nullopt;
  return KeychainItem{*service, *account, *accessible, std::move(*bytes)};
}

Json itemToJson(const KeychainItem& item) {
  return Json{{"service", item.service},
              {"account", item.account},
              {"accessible", item.accessible},
              {"data", base64Encode(item.data)}};
}

bool sameKey(const KeychainItem& a, const KeychainItem& b) {
  return a.service == b.service && a.account == b.account;
}

}  // namespace

Keychain::Keychain(Key) : storage_(storage()) { load(); }

void Keychain::setStorage(std::shared_ptr<StorageBackend> storage) {
  auto& c = config();
  std::lock_guard lock(c.mutex);
  c.storage = std::move(storage);
}

std::shared_ptr<StorageBackend> Keychain::storage() {
  auto& c = config();
  std::lock_guard lock(c.mutex);
  if (!c.storage) {
    c.storage = std::make_shared<FileStorageBackend>([] { return Files::keychainDirectory(); },
                                                     ".json", 0600);
  }
  return c.storage;
}

void Keychain::Sandbox::failCopyMatching(OSStatus status) {
  auto& c = config();
  std::lock_guard lock(c.mutex);
  c.copyMatchingFailure = status;
}

void Keychain::Sandbox::lock() {
  auto& c = config();
  std::lock_guard guard(c.mutex);
  c.locked = true;
}

void Keychain::Sandbox::unlock() {
  auto& c = config();
  std::lock_guard guard(c.mutex);
  c.locked = false;
}

void Keychain::Sandbox::clearFailures() {
  auto& c = config();
  std::lock_guard guard(c.mutex);
  c.locked = false;
  c.copyMatchingFailure.reset();
}

std::optional<OSStatus> Keychain::sandboxStatus(bool copying) {
  auto& c = config();
  std::lock_guard lock(c.mutex);
  if (c.locked) return errSecInteractionNotAllowed;
  if (copying && c.copyMatchingFailure) return c.copyMatchingFailure;
  return std::nullopt;
}

void Keychain::load() {
  std::lock_guard lock(mutex_);
  auto loaded = storage_->load(kDocumentName);
  std::string problem;
  switch (loaded.state) {
    case StorageBackend::Loaded::State::Missing:
      return;
    case StorageBackend::Loaded::State::Unreadable:
      problem = loaded.error;
      break;
    case StorageBackend::Loaded::State::Present: {
      Json parsed = parseOutsideJson(loaded.bytes);
      const Json* items = jsonMember(parsed, "items");
      if (items && items->is_array()) {
        size_t skipped = 0;
        for (const auto& entry : *items) {
          auto item = itemFromJson(entry);
          bool duplicate = item && std::any_of(items_.begin(), items_.end(), [&](const auto& kept) {
                             return sameKey(kept, *item);
                           });
          if (item && !duplicate) {
            items_.push_back(std::move(*item));
          } else {
            ++skipped;
          }
        }
        if (skipped > 0)
          logError("skipped " + std::to_string(skipped) + " malformed keychain items");
        return;
      }
      problem = parsed.is_discarded() ? "not valid JSON" : "no item list";
      break;
    }
  }
  std::string aside = storage_->setAside(kDocumentName);
  logError("the keychain could not be read (" + problem + "); moved aside to " + aside +
           ", starting empty");
}

OSStatus Keychain::save(const std::vector<KeychainItem>& items) {
  Json list = Json::array();
  for (const auto& item : items) list.push_back(itemToJson(item));
  Json document{{"version", kFormatVersion}, {"items", std::move(list)}};
  auto result =
      storage_->save(kDocumentName, document.dump(2, ' ', false, Json::error_handler_t::replace));
  if (!result) {
    logError("the keychain could not be saved: " + result.error);
    return errSecIO;
  }
  return errSecSuccess;
}

bool Keychain::matches(const KeychainItem& item, const KeychainQuery& query) {
  return (!query.service || *query.service == item.service) &&
         (!query.account || *query.account == item.account) &&
         (!query.accessible || *query.accessible == item.accessible);
}

OSStatus Keychain::add(const KeychainItem& item) {
  if (auto status = sandboxStatus(false)) return *status;
  auto keychain = shared();
  std::lock_guard lock(keychain->mutex_);
  auto& items = keychain->items_;
  if (std::any_of(items.begin(), items.end(), [&](const auto& e) { return sameKey(e, item); })) {
    return errSecDuplicateItem;
  }
  auto next = items;
  next.push_back(item);
  OSStatus status = keychain->save(next);
  if (status == errSecSuccess) items = std::move(next);
  return status;
}

OSStatus Keychain::update(const KeychainQuery& query, const KeychainChanges& changes) {
  if (auto status = sandboxStatus(false)) return *status;
  auto keychain = shared();
  std::lock_guard lock(keychain->mutex_);
  auto next = keychain->items_;
  bool matched = false;
  for (auto& item : next) {
    if (!matches(item, query)) continue;
    matched = true;
    if (changes.service) item.service = *changes.service;
    if (changes.account) item.account = *changes.account;
    if (changes.accessible) item.accessible = *changes.accessible;
    if (changes.data) item.data = *changes.data;
  }
  if (!matched) return errSecItemNotFound;
  for (size_t i = 0; i < next.size(); ++i) {
    for (size_t j = i + 1; j < next.size(); ++j) {
      if (sameKey(next[i], next[j])) return errSecDuplicateItem;
    }
  }
  OSStatus status = keychain->save(next);
  if (status == errSecSuccess) keychain->items_ = std::move(next);
  return status;
}

OSStatus Keychain::deleteItems(const KeychainQuery& query) {
  if (auto status = sandboxStatus(false)) return *status;
  auto keychain = shared();
  std::lock_guard lock(keychain->mutex_);
  auto next = keychain->items_;
  auto kept = std::remove_if(next.begin(), next.end(),
                             [&](const KeychainItem& item) { return matches(item, query); });
  if (kept == next.end()) return errSecItemNotFound;
  next.erase(kept, next.end());
  OSStatus status = keychain->save(next);
  if (status == errSecSuccess) keychain->items_ = std::move(next);
  return status;
}

KeychainCopyResult Keychain::copyMatching(const KeychainQuery& query, KeychainMatchLimit limit) {
  if (auto status = sandboxStatus(true)) return {*status, {}};
  auto keychain = shared();
  std::lock_guard lock(keychain->mutex_);
  KeychainCopyResult result;
  for (const auto& item : keychain->items_) {
    if (!matches(item, query)) continue;
    result.items.push_back(item);
    if (limit == KeychainMatchLimit::One) break;
  }
  result.status = result.items.empty() ? errSecItemNotFound : errSecSuccess;
  return result;
}

}  // namespace orvane::platform
