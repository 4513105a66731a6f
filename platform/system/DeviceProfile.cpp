#include "platform/system/DeviceProfile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/Files.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxTextLength = 256;
constexpr double kMaxScreenPoints = 100000;
constexpr double kMaxScreenScale = 10;

template <class E>
struct Named {
  E value;
  std::string_view name;
};

constexpr std::array<Named<UserInterfaceIdiom>, 3> kIdioms{{
    {UserInterfaceIdiom::Unspecified, "unspecified"},
    {UserInterfaceIdiom::Phone, "phone"},
    {UserInterfaceIdiom::Pad, "pad"},
}};

constexpr std::array<Named<DeviceOrientation>, 7> kOrientations{{
    {DeviceOrientation::Unknown, "unknown"},
    {DeviceOrientation::Portrait, "portrait"},
    {DeviceOrientation::PortraitUpsideDown, "portraitUpsideDown"},
    {DeviceOrientation::LandscapeLeft, "landscapeLeft"},
    {DeviceOrientation::LandscapeRight, "landscapeRight"},
    {DeviceOrientation::FaceUp, "faceUp"},
    {DeviceOrientation::FaceDown, "faceDown"},
}};

constexpr std::array<Named<BatteryState>, 4> kBatteryStates{{
    {BatteryState::Unknown, "unknown"},
    {BatteryState::Unplugged, "unplugged"},
    {BatteryState::Charging, "charging"},
    {BatteryState::Full, "full"},
}};

constexpr std::array<Named<TrackingAuthorizationStatus>, 4> kTrackingStatuses{{
    {TrackingAuthorizationStatus::NotDetermined, "notDetermined"},
    {TrackingAuthorizationStatus::Restricted, "restricted"},
    {TrackingAuthorizationStatus::Denied, "denied"},
    {TrackingAuthorizationStatus::Authorized, "authorized"},
}};

template <class E, size_t N>
std::string_view nameOf(const std::array<Named<E>, N>& table, E value) {
  for (const auto& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return table.front().name;
}

// By name (any case) or by the platform's number.
template <class E, size_t N>
void readEnum(const Json& json, const char* key, const std::array<Named<E>, N>& table, E& field) {
  const Json* it = jsonMember(json, key);
  if (!it) return;
  for (const auto& entry : table) {
    if (it->is_string() &&
        equalsIgnoringCase(it->template get_ref<const std::string&>(), entry.name)) {
      field = entry.value;
      return;
    }
    if (it->is_number_integer() && it->template get<int64_t>() == static_cast<int>(entry.value)) {
      field = entry.value;
      return;
    }
  }
}

void readText(const Json& json, const char* key, std::string& field) {
  const std::string* text = jsonStringMember(json, key);
  if (text && !text->empty() && text->size() <= kMaxTextLength) field = *text;
}

void readBool(const Json& json, const char* key, bool& field) {
  const Json* value = jsonMember(json, key);
  if (value && value->is_boolean()) field = value->get<bool>();
}

std::optional<double> number(const Json& json, const char* key) {
  const Json* member = jsonMember(json, key);
  if (!member || !member->is_number()) return std::nullopt;
  double value = member->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

void readInRange(const Json& json, const char* key, double low, double high, bool lowIncluded,
                 double& field) {
  auto value = number(json, key);
  if (!value) return;
  if ((lowIncluded ? *value >= low : *value > low) && *value <= high) field = *value;
}

void readInsets(const Json& json, const char* key, EdgeInsets& field) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_object()) return;
  readInRange(*it, "top", 0, kMaxScreenPoints, true, field.top);
  readInRange(*it, "left", 0, kMaxScreenPoints, true, field.left);
  readInRange(*it, "bottom", 0, kMaxScreenPoints, true, field.bottom);
  readInRange(*it, "right", 0, kMaxScreenPoints, true, field.right);
}

Json insetsJson(const EdgeInsets& insets) {
  return {{"top", insets.top},
          {"left", insets.left},
          {"bottom", insets.bottom},
          {"right", insets.right}};
}

DeviceProfile baseProfile(const Json& json) {
  auto it = json.find("profile");
  if (it == json.end() || !it->is_string()) return {};
  const auto& name = it->get_ref<const std::string&>();
  if (equalsIgnoringCase(name, "shortPhone")) return DeviceProfile::shortPhone();
  if (equalsIgnoringCase(name, "pad")) return DeviceProfile::pad();
  return {};
}

std::optional<UUID> uuidMember(const Json& json, const char* key) {
  const std::string* text = jsonStringMember(json, key);
  return text ? UUID::fromString(*text) : std::nullopt;
}

// The float's shortest text read as a double, so 0.8f is written 0.8 and reads back the same.
double shortestDouble(float value) {
  std::array<char, 32> text{};
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return value;
  double result = value;
  std::from_chars(text.data(), end, result);
  return result;
}

void logError(const std::string& text) {
  SystemLog::write("com.orvane", "Device", LogType::Error, true, text);
}

// This installation's identifiers: read from the data folder on first use in a process, made
// and saved when missing. A reinstall empties the folder, so the next process makes new ones.
class InstallationIdentifiers : public SharedInstance<InstallationIdentifiers> {
 public:
  InstallationIdentifiers() {
    fs::path library = Files::libraryDirectory();
    if (library.empty()) return;  // no data folder: the fresh ones last for this process
    fs::path path = library / "Device" / "identifiers.json";

    bool complete = false;
    Files::removeStaleTemporaries(path);
    if (auto bytes = Files::readFile(path)) {
      Json stored = parseOutsideJson(*bytes);
      auto advertising =
          stored.is_object() ? uuidMember(stored, "advertisingIdentifier") : std::nullopt;
      auto vendor = stored.is_object() ? uuidMember(stored, "vendorIdentifier") : std::nullopt;
      if (advertising) advertising_ = *advertising;
      if (vendor) vendor_ = *vendor;
      complete = advertising && vendor;
      if (!complete) Files::moveAside(path);
    }
    if (complete) return;

    Json saved = {{"advertisingIdentifier", advertising_.UUIDString()},
                  {"vendorIdentifier", vendor_.UUIDString()}};
    if (auto result = Files::writeAtomically(path, saved.dump(2)); !result) {
      logError("device identifiers not saved: " + result.error);
    }
  }

  const UUID& advertising() const { return advertising_; }
  const UUID& vendor() const { return vendor_; }

 private:
  UUID advertising_;
  UUID vendor_;
};

const InstallationIdentifiers& installation() { return *InstallationIdentifiers::shared(); }

}  // namespace

UUID DeviceProfile::resolvedAdvertisingIdentifier() const {
  return advertisingIdentifier ? *advertisingIdentifier : installation().advertising();
}

std::optional<UUID> DeviceProfile::resolvedVendorIdentifier() const {
  if (!vendorIdentifierAvailable) return std::nullopt;
  return vendorIdentifier ? *vendorIdentifier : installation().vendor();
}

DeviceProfile DeviceProfile::phone() { return {}; }

DeviceProfile DeviceProfile::shortPhone() {
  DeviceProfile profile;
  profile.modelIdentifier = "iPhone8,4";
  profile.systemVersion = "15.8";
  profile.screenWidth = 320;
  profile.screenHeight = 568;
  profile.screenScale = 2;
  profile.screenNativeScale = 2;
  profile.supportsHaptics = false;
  // The status bar only; it hides in landscape.
  profile.safeAreaInsetsPortrait = {20, 0, 0, 0};
  profile.safeAreaInsetsLandscape = {};
  return profile;
}

DeviceProfile DeviceProfile::pad() {
  DeviceProfile profile;
  profile.modelIdentifier = "iPad13,18";
  profile.systemName = "iPadOS";
  profile.name = "iPad";
  profile.userInterfaceIdiom = UserInterfaceIdiom::Pad;
  profile.supportsHaptics = false;
  profile.screenWidth = 820;
  profile.screenHeight = 1180;
  profile.screenScale = 2;
  profile.screenNativeScale = 2;
  profile.safeAreaInsetsPortrait = {24, 0, 20, 0};
  profile.safeAreaInsetsLandscape = {24, 0, 20, 0};
  return profile;
}

DeviceProfile DeviceProfile::fromJson(const Json& json) {
  if (!json.is_object()) return {};
  DeviceProfile profile = baseProfile(json);

  readText(json, "modelIdentifier", profile.modelIdentifier);
  readText(json, "systemName", profile.systemName);
  readText(json, "systemVersion", profile.systemVersion);
  readText(json, "name", profile.name);
  readEnum(json, "userInterfaceIdiom", kIdioms, profile.userInterfaceIdiom);
  readEnum(json, "orientation", kOrientations, profile.orientation);
  readBool(json, "multitaskingSupported", profile.multitaskingSupported);
  readBool(json, "supportsHaptics", profile.supportsHaptics);

  readInRange(json, "screenWidth", 0, kMaxScreenPoints, false, profile.screenWidth);
  readInRange(json, "screenHeight", 0, kMaxScreenPoints, false, profile.screenHeight);
  readInRange(json, "screenScale", 0, kMaxScreenScale, false, profile.screenScale);
  readInRange(json, "screenNativeScale", 0, kMaxScreenScale, false, profile.screenNativeScale);
  readInRange(json, "screenBrightness", 0, 1, true, profile.screenBrightness);
  readInsets(json, "safeAreaInsetsPortrait", profile.safeAreaInsetsPortrait);
  readInsets(json, "safeAreaInsetsLandscape", profile.safeAreaInsetsLandscape);

  if (auto level = number(json, "batteryLevel");
      level && (*level == -1 || (*level >= 0 && *level <= 1))) {
    profile.batteryLevel = static_cast<float>(*level);
  }
  readEnum(json, "batteryState", kBatteryStates, profile.batteryState);

  if (auto advertising = uuidMember(json, "advertisingIdentifier")) {
    profile.advertisingIdentifier = advertising;
  }
  if (const Json* vendorIdentifier = jsonMember(json, "vendorIdentifier")) {
    if (vendorIdentifier->is_null()) {
      profile.vendorIdentifierAvailable = false;
    } else if (auto vendor = uuidMember(json, "vendorIdentifier")) {
      profile.vendorIdentifier = vendor;
    }
  }

  readEnum(json, "trackingStatus", kTrackingStatuses, profile.trackingStatus);
  if (const Json* enabled = jsonMember(json, "advertisingTrackingEnabled");
      enabled && enabled->is_boolean()) {
    profile.advertisingTrackingEnabled = enabled->get<bool>();
  }
  return profile;
}

Json DeviceProfile::toJson() const {
  Json json = Json::object();
  json["modelIdentifier"] = modelIdentifier;
  json["systemName"] = systemName;
  json["systemVersion"] = systemVersion;
  json["name"] = name;
  json["userInterfaceIdiom"] = nameOf(kIdioms, userInterfaceIdiom);
  json["orientation"] = nameOf(kOrientations, orientation);
  json["multitaskingSupported"] = multitaskingSupported;
  json["supportsHaptics"] = supportsHaptics;
  json["screenWidth"] = screenWidth;
  json["screenHeight"] = screenHeight;
  json["screenScale"] = screenScale;
  json["screenNativeScale"] = screenNativeScale;
  json["screenBrightness"] = screenBrightness;
  json["safeAreaInsetsPortrait"] = insetsJson(safeAreaInsetsPortrait);
  json["safeAreaInsetsLandscape"] = insetsJson(safeAreaInsetsLandscape);
  json["batteryLevel"] = shortestDouble(batteryLevel);
  json["batteryState"] = nameOf(kBatteryStates, batteryState);
  if (advertisingIdentifier) json["advertisingIdentifier"] = advertisingIdentifier->UUIDString();
  if (!vendorIdentifierAvailable) {
    json["vendorIdentifier"] = nullptr;
  } else if (vendorIdentifier) {
    json["vendorIdentifier"] = vendorIdentifier->UUIDString();
  }
  json["trackingStatus"] = nameOf(kTrackingStatuses, trackingStatus);
  if (advertisingTrackingEnabled) json["advertisingTrackingEnabled"] = *advertisingTrackingEnabled;
  return json;
}

}  // namespace orvane::platform
