#include "platform/vendors/firebase/FirebaseApp.h"

#include <utility>

#include "platform/system/Bundle.h"
#include "platform/system/Files.h"
#include "platform/system/SystemLog.h"
#include "platform/vendors/firebase/FirebaseState.h"

namespace orvane::platform::vendors::firebase {

namespace {

void logError(std::string_view text) {
  SystemLog::write("com.orvane.vendors", "Firebase", LogType::Error, true, text);
}

}  // namespace

FirebaseApp::FirebaseApp(std::string name, Json options)
    : name_(std::move(name)), options_(options.is_object() ? std::move(options) : Json::object()) {}

void FirebaseApp::configure() {
  detail::serviceState().recorder.record("configure");
  auto process = detail::processState();
  if (!process) return;
  if (defaultApp()) {
    logError("Firebase: the default app is already configured; configure() ignored");
    return;
  }
  // The bundle is read outside the lock: it may create shared instances of its own.
  auto bundle = Bundle::mainBundle();
  auto path =
      bundle ? bundle->pathForResource(kServiceFileName, kServiceFileExtension) : std::nullopt;
  if (!path) {
    logError(
        "Firebase: GoogleService-Info.plist is missing from the main bundle; the default app "
        "is not configured");
    return;
  }
  Json options = Json::object();
  if (auto bytes = Files::readFile(*path)) {
    if (auto parsed = Bundle::parseInfoPlist(*bytes)) options = std::move(*parsed);
  }
  std::lock_guard lock(process->mutex);
  if (process->defaultApp) {
    logError("Firebase: the default app is already configured; configure() ignored");
    return;
  }
  process->defaultApp = std::make_shared<FirebaseApp>("default", std::move(options));
}

std::shared_ptr<FirebaseApp> FirebaseApp::defaultApp() {
  auto process = detail::processState();
  if (!process) return nullptr;
  std::lock_guard lock(process->mutex);
  return process->defaultApp;
}

}  // namespace orvane::platform::vendors::firebase
