#pragma once

#include "platform/base/ClassRegistry.h"
#include "platform/base/NamedClass.h"

namespace orvane::platform::ui {

class ViewController;

// A view-controller class found by name, as the original looks one up and makes an instance of
// it (a class object and +new):
//
//   ViewControllerClass::registerClass<RewardViewController>(registry, "RewardViewController");
//   if (auto vcClass = ViewControllerClass::named("RewardViewController")) vc = vcClass->make();
//
// A name that is not registered, or registered without this slice, gives none.
using ViewControllerClass = NamedClass<ViewController>;

// The UI model's own classes: "UIViewController", "UINavigationController" and
// "UITabBarController" (made empty), "UIApplication" (its sendEvent: method, ApplicationClass),
// and the progress HUD with its success indicator (ProgressHUD).
void registerClasses(ClassRegistry& registry);

}  // namespace orvane::platform::ui
