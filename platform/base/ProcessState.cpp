#include "platform/base/ProcessState.h"

#include <mutex>
#include <utility>

namespace orvane::platform {

namespace {

struct Registration {
  std::string name;
  ProcessState::Hook hook;
};

struct Registry {
  std::mutex mutex;
  std::vector<Registration> joins;
  std::vector<Registration> resets;
};

Registry& registry() {
  static auto* r = new Registry();  // outlives every state it resets
  return *r;
}

// Hooks run outside the lock: one may use a state for the first time, which registers it.
void runAll(std::vector<Registration> Registry::*list) {
  std::vector<Registration> hooks;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    hooks = r.*list;
  }
  for (const auto& registration : hooks) registration.hook();
}

void add(std::vector<Registration> Registry::*list, std::string name, ProcessState::Hook hook) {
  if (!hook) return;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  (r.*list).push_back(Registration{std::move(name), std::move(hook)});
}

}  // namespace

void ProcessState::registerReset(std::string name, Hook reset) {
  add(&Registry::resets, std::move(name), std::move(reset));
}

void ProcessState::registerJoin(std::string name, Hook join) {
  add(&Registry::joins, std::move(name), std::move(join));
}

void ProcessState::joinAll() { runAll(&Registry::joins); }

void ProcessState::resetAll() {
  joinAll();
  runAll(&Registry::resets);
}

std::vector<std::string> ProcessState::resetNames() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  names.reserve(r.resets.size());
  for (const auto& registration : r.resets) names.push_back(registration.name);
  return names;
}

}  // namespace orvane::platform
