#pragma once

#include "sdk/facade/byname/OVInterstitialManagerByName.h"

namespace orvane {

// What the interstitial scene manager asks of an interstitial manager (the IronSource one or the
// MAX one): show the scene, through all its pacing rules. The same interface the facade's
// mediation start-up finds by name and hands to the scene manager.
using OVInterstitialShowTarget = OVInterstitialManagerByName;

}  // namespace orvane
