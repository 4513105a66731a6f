/*
 * Makes the services listed in project.json when the wrapper is constructed and then passes the
 * application's life-cycle calls on to them. Loading reduces each entry to a class name, makes the
 * service and appends it to sdkClasses_; an entry that gives no service is logged and skipped, so
 * the rest still load. Each life-cycle method goes through forward, which walks that list in file
 * order.
 */
#include "shell/SDKWrapper.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/Description.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Application.h"
#include "platform/system/Bundle.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::shell {

namespace {

// No bundle, no file and text that does not parse all give an empty object, so the caller finds no
// services instead of an error.
Json readProjectFile() {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return Json::object();
  std::ifstream in(bundle->bundlePath() / "project.json", std::ios::binary);
  if (!in) return Json::object();
  std::stringstream text;
  text << in.rdbuf();
  // A tree nested past the limit would overflow the stack when copied or freed.
  Json project = parseOutsideJson(text.str());
  return project.is_discarded() ? Json::object() : project;
}

// The part after the last dot: "a.b.Service" gives "Service", and a name without a dot stays
// whole. An entry that is not a string gives nullopt.
std::optional<std::string> lastComponent(const Json& entry) {
  if (!entry.is_string()) return std::nullopt;
  const auto& name = entry.get_ref<const std::string&>();
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

SDKWrapper::SDKWrapper(Key) { initSDKWrapper(); }

void SDKWrapper::initSDKWrapper() { loadSDKClass(); }

void SDKWrapper::loadSDKClass() {
  const Json project = readProjectFile();
  // Points into project, which must therefore stay alive while paths is used. A missing member or
  // one that is not an array becomes an empty list.
  const Json* paths = jsonMember(project, "serviceClassPath");
  const Json list = paths && paths->is_array() ? *paths : Json::array();
  KVLogUtils::info(KVLogTagGeneral, "serviceClassPath: %@", list);
  // Repeated names are not merged: a class listed twice is made twice, and both services get the
  // calls.
  for (const auto& entry : list) {
    const auto className = lastComponent(entry);
    if (!className) {
      KVLogUtils::error(KVLogTagGeneral, "NSException: %@",
                        "a service class entry is not a string: " + description(entry));
      continue;
    }
    KVLogUtils::info(KVLogTagGeneral, "service class: %@", *className);
    auto service = SDKServiceClass::makeNamed(*className);
    if (!service) {
      KVLogUtils::error(KVLogTagGeneral, "NSException: %@", "no service class named " + *className);
      continue;
    }
    KVLogUtils::info(KVLogTagGeneral, "service created: %@", *className);
    sdkClasses_.push_back(std::move(service));
  }
}

// Services that do not answer to the selector are passed over, so the string must match the
// service's own exactly, colons included. The list must not grow during a call, as that could
// invalidate the loop's iterators.
template <class Call>
void SDKWrapper::forward(const char* selector, const Call& call) {
  ORVANE_ASSERT_MAIN_THREAD();
  for (const auto& service : sdkClasses_) {
    if (service->respondsToSelector(selector)) call(*service);
  }
}

void SDKWrapper::didFinishLaunchingWithOptions(platform::Application& application,
                                               const Json& launchOptions) {
  // Capturing by reference is enough, as forward runs the lambda before it returns and does not
  // keep it.
  forward("application:didFinishLaunchingWithOptions:", [&](SDKService& service) {
    service.didFinishLaunchingWithOptions(application, launchOptions);
  });
}

void SDKWrapper::applicationDidBecomeActive(platform::Application& application) {
  forward("applicationDidBecomeActive:",
          [&](SDKService& service) { service.applicationDidBecomeActive(application); });
}

void SDKWrapper::applicationWillResignActive(platform::Application& application) {
  forward("applicationWillResignActive:",
          [&](SDKService& service) { service.applicationWillResignActive(application); });
}

void SDKWrapper::applicationDidEnterBackground(platform::Application& application) {
  forward("applicationDidEnterBackground:",
          [&](SDKService& service) { service.applicationDidEnterBackground(application); });
}

void SDKWrapper::applicationWillEnterForeground(platform::Application& application) {
  forward("applicationWillEnterForeground:",
          [&](SDKService& service) { service.applicationWillEnterForeground(application); });
}

void SDKWrapper::applicationWillTerminate(platform::Application& application) {
  forward("applicationWillTerminate:",
          [&](SDKService& service) { service.applicationWillTerminate(application); });
}

}  // namespace orvane::shell
