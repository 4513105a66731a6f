/*
 * Passes test scripts to the state shared with the ad objects and finds the ad UI on screen.
 * Scripts live on the service side, while the weakly held controller belongs to the run.
 */
#include "platform/vendors/levelplay/LevelPlayAdSandbox.h"

#include <utility>

#include "platform/ui/ViewController.h"
#include "platform/vendors/levelplay/LevelPlayAdState.h"

namespace orvane::platform::vendors::levelplay {

using detail::adVendor;

void LevelPlayAdSandbox::reset() { adVendor().reset(); }

CallRecorder& LevelPlayAdSandbox::recorder() { return adVendor().recorder(); }

void LevelPlayAdSandbox::setDefaultScript(LevelPlayAdScript script) {
  adVendor().service()->defaultScript = std::move(script);
}

void LevelPlayAdSandbox::setScript(const std::string& adUnitId, LevelPlayAdScript script) {
  adVendor().service()->scripts[adUnitId] = std::move(script);
}

// Returns a copy, so changing it has no effect until it goes back through setScript.
LevelPlayAdScript LevelPlayAdSandbox::script(const std::string& adUnitId) {
  return adVendor().service()->scriptFor(adUnitId);
}

// Null without a run, and also once the weakly held controller has expired.
std::shared_ptr<ui::ViewController> LevelPlayAdSandbox::adController() {
  auto run = adVendor().run();
  if (!run) return nullptr;
  auto controller = run->adController.lock();
  // Dismissed by someone else: nothing shows any more.
  if (controller && !controller->presentingViewController()) return nullptr;
  return controller;
}

// Goes through adController(), so a UI that someone else dismissed also gives false.
bool LevelPlayAdSandbox::dismissAdUI() {
  auto controller = adController();
  if (!controller) return false;
  controller->dismissViewControllerAnimated(false);
  return true;
}

}  // namespace orvane::platform::vendors::levelplay
