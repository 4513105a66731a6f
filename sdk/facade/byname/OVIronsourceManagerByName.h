#pragma once

namespace orvane {

// What the facade's mediation start-up calls of the ads area's IronSource LevelPlay start-up,
// found by the class name "OVIronsourceManager"; the registered getter stands for its
// `shareIronSourceManager`. A missing class means IronSource is not part of this build: the
// start is logged and skipped. Called on the main queue.
struct OVIronsourceManagerByName {
  virtual ~OVIronsourceManagerByName() = default;

  // Starts LevelPlay. A second call in one run starts it again; the manager decides what that
  // means.
  virtual void initIronSource() = 0;
};

}  // namespace orvane
