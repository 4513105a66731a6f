/*
 * Sends each log entry to the installed capture or, without one, to standard error. The methods
 * share one process-wide state, and creating it also makes this log the sink of the layers below.
 * Writers and setters take the state's mutex, while showsText reads the atomic switches without
 * it. A capture has a mutex of its own, which write takes inside the state's mutex; code holding a
 * capture's mutex must therefore not call back into the log.
 */
#include "platform/system/SystemLog.h"

#include <atomic>
#include <cstdio>

#include "platform/base/Clock.h"
#include "platform/base/ProcessState.h"

namespace orvane::platform {

namespace {

// The switches are read without the lock (showsText is asked on callers' threads); the capture
// and the writes to standard error take it.
struct LogState {
  std::mutex mutex;
  SystemLog::Capture* capture = nullptr;
  std::atomic<bool> captured{false};  // capture != nullptr
  std::atomic<bool> debugEnabled{false};
  std::atomic<bool> infoEnabled{true};
  std::atomic<bool> discarding{false};
  std::atomic<bool> showsPrivate{false};
};

// What base and dispatch write reaches this log.
class SystemLogSink final : public LogSink {
 public:
  void write(std::string_view subsystem, std::string_view category, LogType type, bool isPublic,
             std::string_view text) override {
    SystemLog::write(subsystem, category, type, isPublic, text);
  }
};

LogState& state() {
  // Used by threads that may outlive static destruction.
  static auto* s = [] {
    auto* made = ProcessState::make<LogState>("system log", &SystemLog::reset);
    // Part of the initialiser, so it happens once. The sink's write comes back through state(), so
    // nothing on this thread may log through it before the initialiser returns.
    installLogSink(new SystemLogSink());
    return made;
  }();
  return *s;
}

bool typeEnabled(const LogState& s, LogType type) {
  if (type == LogType::Debug) return s.debugEnabled;
  if (type == LogType::Info) return s.infoEnabled;
  // Only Debug and Info have a switch; the other types are always enabled.
  return true;
}

}  // namespace

void SystemLog::write(std::string_view subsystem, std::string_view category, LogType type,
                      bool isPublic, std::string_view text) {
  auto& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (s.discarding || !typeEnabled(s, type)) return;
  }
  // Built with the lock released, so copying strings and reading the clock do not hold up other
  // writers. The switches are not checked again: an entry that passed above is delivered even if
  // discarding starts meanwhile.
  SystemLogEntry entry{std::string(subsystem), std::string(category), type, isPublic,
                       std::string(text),      Clock::nowMillis()};
  std::lock_guard lock(s.mutex);
  if (s.capture) {
    // The state's mutex stays held during the append. ~Capture needs the same mutex, so the
    // capture cannot go away in the middle of it.
    s.capture->append(std::move(entry));
    return;
  }
  // The line is put together first and written in one call under the lock, so lines from different
  // threads do not mix.
  std::string line =
      "[" + entry.subsystem + ":" + entry.category + "] <" + std::string(logTypeName(type)) + "> " +
      (entry.isPublic || s.showsPrivate ? entry.text : std::string("<private>")) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool SystemLog::isTypeEnabled(LogType type) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return typeEnabled(s, type);
}

bool SystemLog::showsText(LogType type, bool isPublic) {
  auto& s = state();
  if (s.discarding || !typeEnabled(s, type)) return false;
  return isPublic || s.captured || s.showsPrivate;
}

void SystemLog::setDiscarding(bool discarding) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.discarding = discarding;
}

void SystemLog::setShowsPrivateText(bool shows) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.showsPrivate = shows;
}

void SystemLog::setTypeEnabled(LogType type, bool enabled) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // For types other than Debug and Info the call changes nothing.
  if (type == LogType::Debug) s.debugEnabled = enabled;
  if (type == LogType::Info) s.infoEnabled = enabled;
}

void SystemLog::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.debugEnabled = false;
  s.infoEnabled = true;
  s.discarding = false;
  // An installed capture stays installed; only the switches go back.
  s.showsPrivate = false;
}

SystemLog::Capture::Capture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Replaces a capture that is already installed.
  s.capture = this;
  s.captured = true;
}

SystemLog::Capture::~Capture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // A later capture may have taken over. With A and then B installed, destroying A leaves B in
  // place; destroying B leaves none, and A does not come back.
  if (s.capture == this) {
    s.capture = nullptr;
    s.captured = false;
  }
}

void SystemLog::Capture::append(SystemLogEntry entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<SystemLogEntry> SystemLog::Capture::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> SystemLog::Capture::lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.text);
  return out;
}

bool SystemLog::Capture::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_) {
    if (e.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void SystemLog::Capture::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace orvane::platform
