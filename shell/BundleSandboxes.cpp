#include "shell/BundleSandboxes.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/Error.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"
#include "platform/system/Application.h"
#include "platform/system/AudioSession.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/RemoteNotifications.h"

namespace orvane::shell {

namespace {

using Problems = std::vector<std::string>;

// An error member: none when absent; a problem when present but not an error record.
std::optional<Error> errorMember(const Json& object, const char* key, const char* owner,
                                 Problems& problems) {
  const Json* member = jsonMember(object, key);
  // A JSON null counts as absent: {"failure": null} adds no problem and leaves the earlier setting
  // alone.
  if (!member || member->is_null()) return std::nullopt;
  auto error = Error::fromDictionary(*member);
  // Owner and key make up the path in the text, as in "remoteNotifications.failure is not an error
  // record".
  if (!error) problems.push_back(std::string(owner) + "." + key + " is not an error record");
  return error;
}

void applyApplication(const Json& member, Problems& problems) {
  if (const Json* opens = jsonMember(member, "opensURLs")) {
    if (opens->is_boolean()) {
      platform::Application::Sandbox::setOpensURLs(opens->get<bool>());
    } else {
      problems.push_back("application.opensURLs is not a boolean");
    }
  }
}

void applyRemoteNotifications(const Json& member, Problems& problems) {
  using Sandbox = platform::RemoteNotifications::Sandbox;
  if (const Json* token = jsonMember(member, "deviceToken")) {
    if (token->is_string()) {
      Sandbox::setDeviceToken(token->get<std::string>());
    } else {
      problems.push_back("remoteNotifications.deviceToken is not a string");
    }
  }
  if (auto failure = errorMember(member, "failure", "remoteNotifications", problems)) {
    Sandbox::setFailure(std::move(failure));
  }
  if (const Json* delay = jsonMember(member, "delayMs")) {
    // The type is tested first because get<double>() throws on a string. Both ends of the range
    // are allowed: 0 and 3600000 pass, -1 does not.
    if (delay->is_number() && delay->get<double>() >= 0 && delay->get<double>() <= 3.6e6) {
      // The number is taken as fractional milliseconds and cut to the sandbox's own unit, so 250
      // means a quarter of a second.
      Sandbox::setDelay(std::chrono::duration_cast<Sandbox::Duration>(
          std::chrono::duration<double, std::milli>(delay->get<double>())));
    } else {
      problems.push_back(
          "remoteNotifications.delayMs is not a number of milliseconds up to an hour");
    }
  }
}

void applyAudioSession(const Json& member, Problems& problems) {
  using Sandbox = platform::AudioSession::Sandbox;
  // The two errors are read independently, so a malformed categoryError still lets activationError
  // take effect.
  if (auto error = errorMember(member, "categoryError", "audioSession", problems)) {
    Sandbox::setCategoryError(std::move(error));
  }
  if (auto error = errorMember(member, "activationError", "audioSession", problems)) {
    Sandbox::setActivationError(std::move(error));
  }
}

}  // namespace

std::vector<std::string> applySandboxes(const Json& sandbox) {
  Problems problems;
  if (!sandbox.is_object()) {
    problems.push_back("sandbox.json is not a JSON object");
    return problems;
  }
  for (const auto& [key, member] : sandbox.items()) {
    // Handled apart from the table below because the whole member becomes one profile, without a
    // problem list to fill.
    if (key == "device") {
      if (member.is_object()) {
        platform::Device::Sandbox::setProfile(platform::DeviceProfile::fromJson(member));
      } else {
        problems.push_back("device is not an object");
      }
      continue;
    }
    using Apply = void (*)(const Json&, Problems&);
    Apply apply = key == "application"           ? &applyApplication
                  : key == "remoteNotifications" ? &applyRemoteNotifications
                  : key == "audioSession"        ? &applyAudioSession
                                                 : nullptr;
    // The key is judged before the value's type, so an unknown key gives this one problem whatever
    // it holds.
    if (!apply) {
      problems.push_back(key + " has no stand-in in this build");
    } else if (!member.is_object()) {
      problems.push_back(key + " is not an object");
    } else {
      apply(member, problems);
    }
  }
  return problems;
}

std::vector<std::string> applyBundleSandboxes(const std::filesystem::path& bundle) {
  const auto path = bundle / "sandbox.json";
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {"sandbox.json cannot be read"};
  std::stringstream text;
  text << in.rdbuf();
  // A tree nested past the limit would overflow the stack when copied or freed.
  if (jsonTextNestsDeeperThan(text.str())) {
    return {"sandbox.json nests more than " + std::to_string(kMaxJsonDepth) + " levels deep"};
  }
  // Json::parse throws on malformed text; the catch turns that into a single problem line that
  // ends with the parser's own message.
  try {
    return applySandboxes(Json::parse(text.str()));
  } catch (const std::exception& e) {
    return {std::string("sandbox.json is not JSON: ") + e.what()};
  }
}

}  // namespace orvane::shell
