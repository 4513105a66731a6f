#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvane::platform {

// The process's state that is no shared instance: what outlives a process run, so that a
// restart (Singletons::teardown()) keeps it. The stand-ins' sandboxes (the outside world), the
// storage backends, the data folder, the locale and the process's settings live in process
// statics that are never destroyed (threads may outlive static destruction).
//
// Each such state registers, once, at its first use, how it goes back to what a fresh process
// holds; resetAll() does that for every state, which is how each test starts as a new process.
// A state that was never used needs no reset. Immutable tables and compiled ICU patterns are no
// process state and register nothing.
//
//   SandboxState& sandbox() {
//     static auto* state = ProcessState::make<SandboxState>("HostInfo sandbox", [] {
//       HostInfo::Sandbox::reset();
//     });
//     return *state;
//   }
class ProcessState {
 public:
  using Hook = std::function<void()>;

  // A new T, never destroyed, with `reset` registered for it. `reset` may use the static that
  // holds the result: it never runs before make() returns.
  template <class T>
  static T* make(std::string name, Hook reset) {
    auto* state = new T();
    registerReset(std::move(name), std::move(reset));
    return state;
  }

  static void registerReset(std::string name, Hook reset);
  // `join` waits for the threads a state runs on its own (a sandbox's answering threads), so that
  // nothing of a test runs on after it.
  static void registerJoin(std::string name, Hook join);

  // Every join, in order of registration; before a restart.
  static void joinAll();
  // joinAll(), then every reset, in order of registration. A state first used by a reset is
  // registered for the next call.
  static void resetAll();

  // The names of the registered resets, in order.
  static std::vector<std::string> resetNames();
};

}  // namespace orvane::platform
