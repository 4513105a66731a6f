#include "platform/base/Singletons.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/LogSink.h"

namespace orvane::platform {

namespace {

enum class Phase {
  Constructing,  // the creator runs the constructor; there is no instance yet
  Initializing,  // the creator runs didCreate(); only the creator's thread sees the instance
  Ready,
  Destroyed,  // during teardown
};

struct Record {
  Phase phase = Phase::Constructing;
  std::thread::id creator;
  std::shared_ptr<void> instance;
  void (*publish)(void*) = nullptr;
};

struct State {
  std::mutex mutex;
  // Signalled whenever a creation ends, so that threads waiting for a type look again.
  std::condition_variable created;
  std::unordered_map<std::type_index, Record> records;
  std::vector<std::type_index> order;  // of creation
  // The type each thread waits for, to find a cycle of creations across threads.
  std::unordered_map<std::thread::id, std::type_index> waiting;
  bool tearingDown = false;
};

State& state() {
  static State* s = new State();  // outlives every shared instance
  return *s;
}

void logError(const std::string& message) {
  writeLog("com.orvane", "Singletons", LogType::Error, true, message);
}

[[noreturn]] void fail(const std::string& message) {
  writeLog("com.orvane", "Singletons", LogType::Fault, true, message);
  std::fprintf(stderr, "Singletons: %s\n", message.c_str());
  std::abort();
}

// Whether waiting for `type` would close a cycle: its creator waits, through other creators, for
// a type this thread is creating. The caller holds the mutex.
bool waitClosesCycle(const State& s, std::type_index type) {
  const auto self = std::this_thread::get_id();
  std::optional<std::type_index> next = type;
  for (size_t steps = 0; next && steps <= s.waiting.size(); ++steps) {
    auto record = s.records.find(*next);
    if (record == s.records.end() || record->second.phase == Phase::Ready) return false;
    if (record->second.creator == self) return true;
    auto waits = s.waiting.find(record->second.creator);
    next = waits == s.waiting.end() ? std::nullopt : std::optional(waits->second);
  }
  return false;
}

// Ends a creation whichever way it goes: a constructor that throws leaves no trace, a didCreate()
// that throws still leaves a complete instance.
class Creation {
 public:
  Creation(State& s, const Singletons::Type& type) : s_(s), type_(type) {}
  ~Creation() {
    std::lock_guard lock(s_.mutex);
    auto record = s_.records.find(type_.id);
    if (record != s_.records.end()) {
      if (record->second.phase == Phase::Constructing) {
        s_.records.erase(record);
      } else if (record->second.phase == Phase::Initializing) {
        record->second.phase = Phase::Ready;
        if (!s_.tearingDown) type_.publish(record->second.instance.get());
      }
    }
    s_.created.notify_all();
  }
  Creation(const Creation&) = delete;
  Creation& operator=(const Creation&) = delete;

  std::shared_ptr<void> run() {
    std::shared_ptr<void> instance = type_.make();
    {
      std::lock_guard lock(s_.mutex);
      auto& record = s_.records[type_.id];
      record.phase = Phase::Initializing;
      record.instance = instance;
      record.publish = type_.publish;
      s_.order.push_back(type_.id);
    }
    type_.didCreate(instance.get());
    return instance;
  }

 private:
  State& s_;
  const Singletons::Type& type_;
};

}  // namespace

std::shared_ptr<void> Singletons::obtain(const Type& type, Mode mode) {
  auto& s = state();
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(s.mutex);
  while (true) {
    auto found = s.records.find(type.id);
    Record* record = found == s.records.end() ? nullptr : &found->second;

    if (s.tearingDown) {
      if (mode != Mode::Shared) return nullptr;
      std::string message = std::string("shared instance requested during teardown: ") + type.name;
      if (!record || record->phase == Phase::Destroyed || !record->instance) {
        lock.unlock();
        fail(message);
      }
      auto instance = record->instance;
      lock.unlock();
      logError(message);
      return instance;
    }

    if (!record) {
      if (mode == Mode::Existing) return nullptr;
      s.records[type.id] = Record{Phase::Constructing, self, nullptr, type.publish};
      lock.unlock();
      Creation creation(s, type);
      return creation.run();
    }
    if (record->phase == Phase::Ready) return record->instance;
    if (record->creator == self) {
      if (record->phase == Phase::Initializing) return record->instance;
      if (mode == Mode::Existing) return nullptr;
      lock.unlock();
      fail(std::string("shared instance created recursively by its own constructor: ") + type.name);
    }
    if (mode == Mode::Existing) return nullptr;
    if (waitClosesCycle(s, type.id)) {
      // Threads that wait for each other: this one goes on as the creator's own thread would.
      if (record->phase == Phase::Initializing) return record->instance;
      lock.unlock();
      fail(std::string("shared instances created in a cycle across threads: ") + type.name);
    }
    s.waiting.insert_or_assign(self, type.id);
    s.created.wait(lock);
    s.waiting.erase(self);
  }
}

void Singletons::teardown() {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  s.tearingDown = true;
  // From here every request takes the checked path.
  for (auto& [type, record] : s.records) {
    if (record.publish) record.publish(nullptr);
  }
  while (!s.order.empty()) {
    const std::type_index type = s.order.back();
    s.order.pop_back();
    auto found = s.records.find(type);
    if (found == s.records.end()) continue;
    std::shared_ptr<void> doomed = std::move(found->second.instance);
    found->second.phase = Phase::Destroyed;
    // Destructors may still reach instances created before them.
    lock.unlock();
    doomed.reset();
    lock.lock();
  }
  // Teardown expects no other thread to be creating an instance meanwhile (the test environment
  // joins them first); such a creation would simply complete.
  std::erase_if(s.records,
                [](const auto& entry) { return entry.second.phase == Phase::Destroyed; });
  s.tearingDown = false;
  s.created.notify_all();
}

bool Singletons::isTearingDown() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.tearingDown;
}

size_t Singletons::count() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.order.size();
}

}  // namespace orvane::platform
