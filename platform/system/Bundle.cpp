#include "platform/system/Bundle.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <mutex>

#include "platform/base/Base64.h"
#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/Files.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr int64_t kPlistEpochSeconds = 978307200;
// Deeper documents are refused rather than risk the stack.
constexpr int kMaxDepth = 256;

struct BundlePaths {
  std::mutex mutex;
  fs::path main;
  fs::path sdk;
};

BundlePaths& paths() {
  // Outlives every bundle.
  static auto* p = ProcessState::make<BundlePaths>("bundle paths", [] {
    Bundle::setMainBundlePath({});
    Bundle::setSDKBundlePath({});
  });
  return *p;
}

void logError(const std::string& text) {
  SystemLog::write("com.orvane", "Bundle", LogType::Error, true, text);
}

std::optional<Json> toJson(plist_t node, int depth) {
  if (!node || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Json(value != 0);
    }
    case PLIST_UINT: {
      // This libplist keeps every integer as 64 bits; negative ones in two's complement.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return Json(static_cast<int64_t>(value));
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return Json(value);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Json(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return Json(text ? std::string(text, length) : std::string());
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      return Json{{"$data", base64Encode(bytes ? std::string_view(bytes, length) : "")}};
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t micros = 0;
      plist_get_date_val(node, &seconds, &micros);
      int64_t millis = (kPlistEpochSeconds + seconds) * 1000 + micros / 1000;
      return Json{{"$date", millis}};
    }
    case PLIST_ARRAY: {
      Json array = Json::array();
      uint32_t size = plist_array_get_size(node);
      for (uint32_t i = 0; i < size; ++i) {
        auto item = toJson(plist_array_get_item(node, i), depth + 1);
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return array;
    }
    case PLIST_DICT: {
      Json object = Json::object();
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      bool ok = true;
      while (iter && ok) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!key) break;
        auto item = toJson(value, depth + 1);
        if (item) {
          object[std::string(key)] = std::move(*item);
        } else {
          ok = false;
        }
        std::free(key);
      }
      std::free(iter);
      if (!ok) return std::nullopt;
      return object;
    }
    default:
      return std::nullopt;
  }
}

std::string_view withoutDot(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  return extension;
}

Json readInfo(const fs::path& bundle) {
  fs::path plist = bundle / "Info.plist";
  auto bytes = Files::readFile(plist);
  if (!bytes) {
    logError("no readable information list at " + plist.string());
    return Json::object();
  }
  auto info = Bundle::parseInfoPlist(*bytes);
  if (!info) {
    logError("the information list at " + plist.string() + " is not a property-list dictionary");
    return Json::object();
  }
  return std::move(*info);
}

}  // namespace

// The bundles of this process run, built on first use from the process-wide paths.
class Bundle::Shared : public SharedInstance<Bundle::Shared> {
 public:
  std::shared_ptr<const Bundle> main() {
    std::lock_guard lock(mutex_);
    if (!main_) main_ = std::make_shared<const Bundle>(path(&BundlePaths::main));
    return main_;
  }

  std::shared_ptr<const Bundle> sdk() {
    std::lock_guard lock(mutex_);
    if (!sdk_) sdk_ = std::make_shared<const Bundle>(path(&BundlePaths::sdk));
    return sdk_;
  }

  void forget() {
    std::lock_guard lock(mutex_);
    main_.reset();
    sdk_.reset();
  }

 private:
  static fs::path path(fs::path BundlePaths::*which) {
    auto& p = paths();
    std::lock_guard lock(p.mutex);
    return p.*which;
  }

  std::mutex mutex_;
  std::shared_ptr<const Bundle> main_;
  std::shared_ptr<const Bundle> sdk_;
};

std::shared_ptr<const Bundle> Bundle::mainBundle() { return Shared::shared()->main(); }

std::shared_ptr<const Bundle> Bundle::sdkBundle() { return Shared::shared()->sdk(); }

void Bundle::setMainBundlePath(fs::path path) {
  {
    auto& p = paths();
    std::lock_guard lock(p.mutex);
    p.main = std::move(path);
  }
  if (auto shared = Shared::existing()) shared->forget();
}

void Bundle::setSDKBundlePath(fs::path path) {
  {
    auto& p = paths();
    std::lock_guard lock(p.mutex);
    p.sdk = std::move(path);
  }
  if (auto shared = Shared::existing()) shared->forget();
}

std::shared_ptr<const Bundle> Bundle::bundleWithPath(const fs::path& path) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return nullptr;
  return std::make_shared<const Bundle>(path);
}

Bundle::Bundle(fs::path path) : path_(std::move(path)), info_(readInfo(path_)) {}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view extension,
                                                std::string_view subdirectory) const {
  if (name.empty() || path_.empty()) return std::nullopt;
  std::string file(name);
  if (auto ext = withoutDot(extension); !ext.empty()) file += "." + std::string(ext);
  fs::path relative = (fs::path(subdirectory) / file).lexically_normal();
  if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return std::nullopt;
  fs::path candidate = path_ / relative;
  std::error_code error;
  if (!fs::exists(candidate, error)) return std::nullopt;
  return candidate;
}

const Json& Bundle::infoDictionary() const { return info_; }

std::optional<Json> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
  auto it = info_.find(key);
  if (it == info_.end()) return std::nullopt;
  return *it;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
  auto value = objectForInfoDictionaryKey("CFBundleIdentifier");
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<Json> Bundle::parseInfoPlist(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  std::optional<Json> info;
  if (plist_get_node_type(root) == PLIST_DICT) info = toJson(root, 0);
  plist_free(root);
  return info;
}

}  // namespace orvane::platform
