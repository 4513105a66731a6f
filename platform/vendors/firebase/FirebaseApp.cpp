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
  detail::vendor().recorder().record("configure");
  // Checked first: a late call while the process goes down reads no bundle.
  if (!detail::vendor().run()) return;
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
  auto run = detail::vendor().run();
  if (!run) return;
  if (run->defaultApp) {
    logError("Firebase: the default app is already configured; configure() ignored");
    return;
  }
  run->defaultApp = std::make_shared<FirebaseApp>("default", std::move(options));
}

std::shared_ptr<FirebaseApp> FirebaseApp::defaultApp() {
  auto run = detail::vendor().run();
  return run ? run->defaultApp : nullptr;
}

}  // namespace orvane::platform::vendors::firebase
