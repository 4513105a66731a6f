#include "platform/base/Singletons.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/base/LogSink.h"

namespace orvane::platform {

namespace {

struct Entry {
  std::type_index type;
  std::shared_ptr<void> instance;
  std::function<void()> clearSlot;
  bool destroyed = false;
};

struct State {
  std::vector<Entry> entries;  // in order of creation
  std::vector<std::type_index> creating;
  bool tearingDown = false;
};

State& state() {
  static State* s = new State();  // outlives every shared instance
  return *s;
}

Entry* entryFor(std::type_index type) {
  auto& entries = state().entries;
  auto it =
      std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.type == type; });
  return it == entries.end() ? nullptr : &*it;
}

[[noreturn]] void fail(const std::string& message) {
  writeLog("com.orvane", "Singletons", LogType::Fault, true, message);
  std::fprintf(stderr, "Singletons: %s\n", message.c_str());
  std::abort();
}

}  // namespace

std::recursive_mutex& Singletons::mutex() {
  static auto* m = new std::recursive_mutex();
  return *m;
}

std::shared_ptr<void> Singletons::find(std::type_index type) {
  Entry* entry = entryFor(type);
  if (state().tearingDown) {
    std::string message = std::string("shared instance requested during teardown: ") + type.name();
    if (!entry || entry->destroyed) fail(message);
    writeLog("com.orvane", "Singletons", LogType::Error, true, message);
  }
  return entry ? entry->instance : nullptr;
}

std::shared_ptr<void> Singletons::lookup(std::type_index type) {
  Entry* entry = entryFor(type);
  return entry ? entry->instance : nullptr;
}

void Singletons::beginCreation(std::type_index type, const std::string& name) {
  auto& creating = state().creating;
  if (std::find(creating.begin(), creating.end(), type) != creating.end()) {
    fail("shared instance created recursively by its own constructor: " + name);
  }
  creating.push_back(type);
}

void Singletons::abandonCreation(std::type_index type) {
  auto& creating = state().creating;
  creating.erase(std::remove(creating.begin(), creating.end(), type), creating.end());
}

void Singletons::insert(std::type_index type, std::shared_ptr<void> instance,
                        std::function<void()> clearSlot) {
  abandonCreation(type);
  state().entries.push_back(Entry{type, std::move(instance), std::move(clearSlot)});
}

void Singletons::teardown() {
  std::unique_lock lock(mutex());
  auto& s = state();
  s.tearingDown = true;
  // From here every request takes the checked path.
  for (auto& entry : s.entries) entry.clearSlot();
  for (size_t i = s.entries.size(); i-- > 0;) {
    std::shared_ptr<void> doomed = std::move(s.entries[i].instance);
    s.entries[i].destroyed = true;
    // Destructors may still reach instances created before them.
    lock.unlock();
    doomed.reset();
    lock.lock();
  }
  s.entries.clear();
  s.tearingDown = false;
}

bool Singletons::isTearingDown() {
  std::lock_guard lock(mutex());
  return state().tearingDown;
}

size_t Singletons::count() {
  std::lock_guard lock(mutex());
  return state().entries.size();
}

}  // namespace orvane::platform
