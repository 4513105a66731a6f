#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/format.h"
#include "platform/dispatch/Group.h"
#include "platform/dispatch/Queue.h"
#include "sdk/facade/lifecycle/DeliveryOwner.h"
#include "sdk/facade/lifecycle/LifecycleSupport.h"
#include "sdk/facade/lifecycle/NamedDeliveryRecords.h"

// The design the lifecycle event dispatcher, the callback manager and the Facebook callback
// forwarder share, written once: a snapshot of receivers called one after another on the
// caller's thread, each call's exception caught, the fan-out classified, statistics and a bounded
// log on a serial statistics queue, asynchronous deliveries on a concurrent work queue counted by
// a group with their completions on the main queue, a pause switch, and the reports.
//
// What differs comes from Traits:
//   Result, Statistics, LogItem, ErrorHandler      the deliverer's records
//   kClassName, kWorkQueueLabel, kStatisticsQueueLabel, kErrorDomain
//   kQueuesWhilePaused   true: a paused delivery is queued and replayed on resume; false: refused
//   kMaxLogCount, kDefaultTimeout
//   kTexts, kReportKeys  log lines and report keys
//   kReceiverCount       the log item's field for the receivers offered a delivery
//   resultFor(Outcome), count(Statistics&, successful, duration, receivers),
//   reportValues(Statistics) (total, successful, failed, average, total time), exportItem(LogItem)
namespace orvane::lifecycle {

// What one receiver did with a delivery.
enum class Answer {
  Handled,  // it has the method and returned normally
  Missing,  // it lacks the method: a failure
  Skipped,  // it takes no part (counts neither way)
};

// A deliverer's log lines; formats take the arguments noted.
struct DeliveryTexts {
  const char* paused;
  const char* resumed;
  const char* cleared;
  const char* queuing;         // %@ the callback's name (queueing deliverers)
  const char* processed;       // %lu the callbacks replayed (queueing deliverers)
  const char* error;           // %@ the callback's name, %@ the error (named deliverers)
  const char* invalidTimeout;  // %f the time-out
  const char* exportFailed;    // %@ the reason
};

// A deliverer's report keys.
struct ReportKeys {
  const char* total;
  const char* successful;
  const char* failed;
  const char* average;
  const char* totalTime;
  const char* paused;
  const char* async;
  const char* timeout;
};

// A receiver's method for one callback name: the exact selector and how it is called with the
// callback's data.
template <class Receiver>
struct NamedMethod {
  const char* name;
  const char* selector;
  void (*call)(Receiver& receiver, const Json& data);
};

// Calls the method of `name` on `receiver` when the name has one and the receiver responds to it.
template <class Receiver>
Answer callNamed(std::span<const NamedMethod<Receiver>> methods, Receiver& receiver,
                 std::string_view name, const Json& data) {
  for (const auto& method : methods) {
    if (name != method.name) continue;
    if (!receiver.respondsToSelector(method.selector)) return Answer::Missing;
    method.call(receiver, data);
    return Answer::Handled;
  }
  return Answer::Missing;
}

template <class Traits>
class Delivery : public std::enable_shared_from_this<Delivery<Traits>> {
 public:
  using Result = typename Traits::Result;
  using Statistics = typename Traits::Statistics;
  using LogItem = typename Traits::LogItem;
  using ErrorHandler = typename Traits::ErrorHandler;
  using Pending = PendingDelivery<Result>;
  // The call an asynchronous delivery posts to the main queue when it is done; empty for none.
  using Finish = std::function<void()>;
  // Delivers a replayed callback past the pause check.
  using Deliverer = std::function<Result(const std::string& name, const Json& data)>;

  Delivery()
      : workQueue_(platform::dispatch::Queue::concurrent(Traits::kWorkQueueLabel)),
        statisticsQueue_(platform::dispatch::Queue::serial(Traits::kStatisticsQueueLabel)) {}

  // Switches and settings. Deliveries and the debug snapshots read them without a queue, from
  // any thread, so they are atomics.
  std::atomic<bool> asyncEnabled{true};
  std::atomic<bool> statisticsEnabled{false};
  std::atomic<bool> debugModeEnabled{false};
  std::atomic<double> timeout{Traits::kDefaultTimeout};
  std::atomic<uint64_t> maxLogCount{Traits::kMaxLogCount};

  // An owner's entry for a named callback: (name, data) to the result.
  template <class Owner>
  using NamedEntry = Result (Owner::*)(const std::string& name, const Json& data);

  // Replays go through the owner's delivery past the pause check; set once, before the first
  // pause.
  template <class Owner>
  void setDeliverer(const std::weak_ptr<Owner>& owner, NamedEntry<Owner> deliverNow) {
    deliverer_ = bind(owner, deliverNow);
  }

  // "[<class>] <text>" to the system log, in debug mode only; the text is formatted only then.
  template <class... Args>
  void logDebug(const char* fmt, const Args&... args) const {
    if (!debugModeEnabled.load()) return;
    writeSystemLog(Traits::kClassName,
                   "[" + std::string(Traits::kClassName) + "] " + format(fmt, args...));
  }

  // --- One delivery

  Result resultFor(Outcome outcome) const { return Traits::resultFor(outcome); }

  // The receiver error record: the exception's reason under NSLocalizedDescription.
  Error errorRecord(const std::string& reason) const {
    return Error::withDescription(Traits::kErrorDomain, -1, reason);
  }

  void setErrorHandler(ErrorHandler handler) {
    std::lock_guard lock(errorHandlerMutex_);
    errorHandler_ = std::move(handler);
  }

  // Posts the error handler's call to the main queue, when one is set.
  template <class... Args>
  void postError(Args... args) const {
    ErrorHandler handler;
    {
      std::lock_guard lock(errorHandlerMutex_);
      handler = errorHandler_;
    }
    if (!handler) return;
    platform::dispatch::mainQueue().async(
        [handler = std::move(handler), args...] { handler(args...); });
  }

  // Offers a delivery begun at `start` (the clock's wall time) to `receivers` in order on the
  // calling thread: `call(receiver)` answers what the receiver did, and a receiver that throws
  // fails, its error record going to `onError(error, receiver)`. Completes `item` (when the
  // delivery writes one), logs it and counts the delivery; a delivery without receivers is logged
  // but not counted.
  template <class Receiver, class Call, class OnError>
  Result deliver(std::optional<LogItem> item, platform::Clock::Duration start,
                 const std::vector<std::shared_ptr<Receiver>>& receivers, Call&& call,
                 OnError&& onError) {
    if (receivers.empty()) {
      const Result result = resultFor(Outcome::NoReceivers);
      if (item) finishItem(std::move(*item), result, since(start));
      return result;
    }
    Tally tally;
    tally.total = receivers.size();
    for (const auto& receiver : receivers) {
      std::string reason;
      try {
        const Answer answer = call(*receiver);
        if (answer == Answer::Handled) ++tally.successes;
        if (answer == Answer::Missing) ++tally.failures;
        continue;
      } catch (const std::exception& e) {
        reason = e.what();
      } catch (...) {
        reason = "Unknown error";
      }
      ++tally.failures;
      onError(errorRecord(reason), receiver);
    }
    const Outcome outcome = classify(tally);
    const Result result = resultFor(outcome);
    const double duration = since(start);
    if (item) {
      (*item).*Traits::kReceiverCount = receivers.size();
      finishItem(std::move(*item), result, duration);
    }
    count(outcome, duration, receivers.size());
    return result;
  }

  // A named callback to the receivers `snapshot()` gives, past the pause check: every receiver
  // gets the method `methods` has for the name; a failing receiver's error goes to the log and
  // to the error handler with the name and the data.
  template <class Receiver, class Snapshot>
  Result deliverNamed(const std::string& name, const Json& data, Snapshot&& snapshot,
                      std::span<const NamedMethod<Receiver>> methods) {
    const platform::Clock::Duration start = platform::Clock::wallTime();
    std::optional<LogItem> item;
    if (debugModeEnabled.load()) {  // only the log keeps items: no copy of the data otherwise
      item.emplace();
      item->callbackType = name;
      item->timestamp = seconds(start);
      item->data = data;
    }
    const std::vector<std::shared_ptr<Receiver>> receivers = snapshot();
    return deliver(
        std::move(item), start, receivers,
        [&](Receiver& receiver) { return callNamed(methods, receiver, name, data); },
        [&](const Error& error, const std::shared_ptr<Receiver>&) {
          logDebug(Traits::kTexts.error, name, error.description());
          postError(error, name, data);
        });
  }

  // --- Asynchronous deliveries

  // Runs `work` (the synchronous delivery, answering the completion's call) on the work queue,
  // counted by the group, and posts its answer to the main queue; with asynchronous delivery
  // off, runs both at once on the calling thread.
  void runAsync(std::function<Finish()> work) {
    if (!asyncEnabled.load()) {
      if (Finish finish = work()) finish();
      return;
    }
    group_.enter();
    workQueue_.async([work = std::move(work), group = group_] {
      Finish finish = work();
      group.leave();
      if (finish) platform::dispatch::mainQueue().async(std::move(finish));
    });
  }

  // The asynchronous form of a named delivery: `entry` on the work queue, its result to
  // `completion` on the main queue.
  template <class Owner>
  void runNamedAsync(const std::weak_ptr<Owner>& owner, NamedEntry<Owner> entry, std::string name,
                     Json data, std::function<void(Result)> completion) {
    runAsync([deliver = bind(owner, entry), name = std::move(name), data = std::move(data),
              completion = std::move(completion)]() -> Finish {
      const Result result = deliver(name, data);
      if (!completion) return {};
      return [completion, result] { completion(result); };
    });
  }

  // Whether every asynchronous delivery finished within `seconds`.
  bool waitForPending(double seconds) const {
    const double bounded = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, 1e9);
    return group_.wait(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(bounded)));
  }

  // --- Pause switch and pending callbacks, written only in barrier blocks on the work queue

  // The synchronous path's unqueued read.
  bool paused() const { return paused_.load(); }

  void pause() {
    underBarrier([](Delivery& self) {
      self.paused_ = true;
      self.logDebug(Traits::kTexts.paused);
    });
  }

  // Clears the switch; a queueing deliverer then replays what waits, in order, on the calling
  // thread and outside the barrier, so that receivers may pause, resume or ask while it runs.
  // Callbacks that arrive meanwhile are queued behind the replay. From a task of the work queue,
  // which cannot wait for its own barrier, the resume runs on the main queue.
  void resume() {
    if (redirectToMain(&Delivery::resume)) return;
    std::deque<Pending> batch;
    bool replay = false;
    workQueue_.barrierSync([&] {
      paused_ = false;
      logDebug(Traits::kTexts.resumed);
      if constexpr (Traits::kQueuesWhilePaused) replay = beginReplayLocked(batch);
    });
    if (replay) replayPending(std::move(batch));
  }

  bool isPaused() const {
    return readOnWorkQueue([this] { return paused_.load(); });
  }

  uint64_t pendingCount() const {
    return readOnWorkQueue([this] { return static_cast<uint64_t>(pending_.size()); });
  }

  void clearPending() {
    underBarrier([](Delivery& self) {
      self.pending_.clear();
      self.logDebug(Traits::kTexts.cleared);
    });
  }

  // Queues a callback for the next replay, paused or not.
  void queuePending(const std::string& name, const Json& data, std::function<void(Result)> done) {
    Pending item{name, data, now(), std::move(done)};
    workQueue_.barrierAsync([self = this->shared_from_this(), item = std::move(item)]() mutable {
      self->pending_.push_back(std::move(item));
    });
  }

  // Replays what waits now, as resume does.
  void processPending() {
    if (redirectToMain(&Delivery::processPending)) return;
    std::deque<Pending> batch;
    bool replay = false;
    workQueue_.barrierSync([&] { replay = beginReplayLocked(batch); });
    if (replay) replayPending(std::move(batch));
  }

  // True when the callback was queued because handling is paused or a replay runs.
  bool holdIfPaused(const std::string& name, const Json& data) {
    if (!paused_.load() && !replaying_.load()) return false;
    Pending item{name, data, now(), {}};
    if (workQueue_.isCurrent()) {
      // A receiver of an asynchronous delivery, which cannot wait for a barrier of its own queue.
      workQueue_.barrierAsync([self = this->shared_from_this(), item = std::move(item)]() mutable {
        if (!self->holdLocked(item)) self->handOver(std::move(item));
      });
      return true;
    }
    bool held = false;
    workQueue_.barrierSync([&] { held = holdLocked(item); });
    return held;
  }

  // --- Statistics and log, on the statistics queue

  // A copy taken on the statistics queue; none while statistics are off.
  std::optional<Statistics> statisticsCopy() const {
    if (!statisticsEnabled.load()) return std::nullopt;
    return currentStatistics();
  }

  void resetStatistics() {
    statisticsQueue_.async([self = this->shared_from_this()] { self->statistics_ = Statistics{}; });
  }

  // The newest `limit` log items (all for 0 or a limit not below the count), newest first.
  std::vector<LogItem> history(uint64_t limit) const {
    std::vector<LogItem> items;
    statisticsQueue_.sync([&] { items = newestFirst(log_, limit); });
    return items;
  }

  // The newest `limit` items, oldest first, as pretty JSON {"exportTime", "logCount", "logs"};
  // none (after the log line) when it cannot be written.
  std::optional<std::string> exportLog(uint64_t limit) const {
    std::vector<LogItem> items;
    statisticsQueue_.sync([&] { items = exportTail(log_, limit); });
    Json logs = Json::array();
    for (const auto& item : items) logs.push_back(Traits::exportItem(item));
    const Json root{{"exportTime", now()}, {"logCount", items.size()}, {"logs", std::move(logs)}};
    std::string error;
    auto text = prettyJSON(root, error);
    if (!text) logDebug(Traits::kTexts.exportFailed, error);
    return text;
  }

  // The statistics (read whatever the switch says), `extraKey` with its value, the switches.
  Json performanceReport(const char* extraKey, Json extraValue) const {
    const auto values = Traits::reportValues(currentStatistics());
    const ReportKeys& keys = Traits::kReportKeys;
    return Json{{keys.total, values[0]},       {keys.successful, values[1]},
                {keys.failed, values[2]},      {keys.average, values[3]},
                {keys.totalTime, values[4]},   {extraKey, std::move(extraValue)},
                {keys.paused, paused_.load()}, {keys.async, asyncEnabled.load()}};
  }

  // The switches and settings, `extras` after the time-out, then the log's size and cap.
  Json debugInfo(const Json& extras) const {
    const ReportKeys& keys = Traits::kReportKeys;
    Json info{{keys.paused, paused_.load()},
              {keys.async, asyncEnabled.load()},
              {"statisticsEnabled", statisticsEnabled.load()},
              {"debugModeEnabled", debugModeEnabled.load()},
              {keys.timeout, timeout.load()}};
    for (const auto& [key, value] : extras.items()) info[key] = value;
    uint64_t logCount = 0;
    statisticsQueue_.sync([&] { logCount = log_.size(); });
    info["logCount"] = logCount;
    info["maxLogCount"] = maxLogCount.load();
    return info;
  }

  // The time-out must be above 0; logs and answers false otherwise.
  bool validateTimeout() const {
    const double value = timeout.load();
    if (value > 0) return true;
    logDebug(Traits::kTexts.invalidTimeout, value);
    return false;
  }

 private:
  // The owner's entry as a function; a gone owner reaches nobody.
  template <class Owner>
  static Deliverer bind(const std::weak_ptr<Owner>& owner, NamedEntry<Owner> entry) {
    return [owner, entry](const std::string& name, const Json& data) {
      auto self = owner.lock();
      return self ? ((*self).*entry)(name, data) : Traits::resultFor(Outcome::NoReceivers);
    };
  }

  static double now() { return nowSeconds(); }
  static double since(platform::Clock::Duration start) {
    return seconds(platform::Clock::wallTime() - start);
  }

  void finishItem(LogItem item, Result result, double duration) {
    item.result = result;
    item.duration = duration;
    if (!debugModeEnabled.load()) return;
    statisticsQueue_.async([self = this->shared_from_this(), item = std::move(item)]() mutable {
      self->log_.push_back(std::move(item));
      while (self->log_.size() > self->maxLogCount.load()) self->log_.pop_front();
    });
  }

  void count(Outcome outcome, double duration, uint64_t receivers) {
    if (!statisticsEnabled.load()) return;
    statisticsQueue_.async(
        [self = this->shared_from_this(), successful = countsAsSuccess(outcome), duration,
         receivers] { Traits::count(self->statistics_, successful, duration, receivers); });
  }

  Statistics currentStatistics() const {
    Statistics copy;
    statisticsQueue_.sync([&] { copy = statistics_; });
    return copy;
  }

  // Control changes wait for their barrier, except from a task of the work queue itself (a
  // receiver of an asynchronous delivery), which cannot wait for its own queue: there the change
  // is queued behind it.
  template <class Change>
  void underBarrier(Change change) {
    if (workQueue_.isCurrent()) {
      workQueue_.barrierAsync([self = this->shared_from_this(), change] { change(*self); });
    } else {
      workQueue_.barrierSync([&] { change(*this); });
    }
  }

  // Reads on the work queue; a task of that queue (no barrier runs beside it) reads in place.
  template <class Read>
  auto readOnWorkQueue(Read read) const {
    if (workQueue_.isCurrent()) return read();
    decltype(read()) value{};
    workQueue_.sync([&] { value = read(); });
    return value;
  }

  bool redirectToMain(void (Delivery::*operation)()) {
    if (!workQueue_.isCurrent()) return false;
    platform::dispatch::mainQueue().async(
        [self = this->shared_from_this(), operation] { ((*self).*operation)(); });
    return true;
  }

  bool holdLocked(Pending& item) {
    if (!paused_.load() && !replaying_.load()) return false;
    logDebug(Traits::kTexts.queuing, item.callbackType);
    pending_.push_back(std::move(item));
    return true;
  }

  // A callback held from the work queue after the replay that would have taken it finished: it
  // is delivered as an asynchronous delivery would be.
  void handOver(Pending item) {
    workQueue_.async([self = this->shared_from_this(), item = std::move(item)] {
      if (self->deliverer_) self->deliverer_(item.callbackType, item.data);
    });
  }

  bool beginReplayLocked(std::deque<Pending>& batch) {
    if (replaying_.load()) return false;  // the running replay takes what came meanwhile
    replaying_ = true;
    batch.swap(pending_);
    return true;
  }

  // Delivers `batch` in order, then whatever was queued meanwhile, until nothing waits or a
  // receiver paused; on a pause the rest goes back to the front of the queue.
  void replayPending(std::deque<Pending> batch) {
    uint64_t processed = 0;
    for (;;) {
      while (!batch.empty() && !paused_.load()) {
        Pending item = std::move(batch.front());
        batch.pop_front();
        const Result result =
            deliverer_ ? deliverer_(item.callbackType, item.data) : resultFor(Outcome::NoReceivers);
        ++processed;
        if (item.completion) {
          platform::dispatch::mainQueue().async(
              [completion = std::move(item.completion), result] { completion(result); });
        }
      }
      bool more = false;
      workQueue_.barrierSync([&] {
        if (!batch.empty()) {
          pending_.insert(pending_.begin(), std::make_move_iterator(batch.begin()),
                          std::make_move_iterator(batch.end()));
          batch.clear();
        } else if (!paused_.load() && !pending_.empty()) {
          batch.swap(pending_);
          more = true;
          return;
        }
        replaying_ = false;
      });
      if (!more) break;
    }
    logDebug(Traits::kTexts.processed, processed);
  }

  platform::dispatch::Queue workQueue_;
  platform::dispatch::Queue statisticsQueue_;
  platform::dispatch::Group group_;
  Deliverer deliverer_;

  mutable std::mutex errorHandlerMutex_;
  ErrorHandler errorHandler_;

  // Work queue: written in barrier blocks, read unqueued by the synchronous path.
  std::atomic<bool> paused_{false};
  std::atomic<bool> replaying_{false};
  std::deque<Pending> pending_;

  // Statistics queue.
  Statistics statistics_;
  std::deque<LogItem> log_;
};

// DeliveryOwner, on the design above.

template <class Traits>
DeliveryOwner<Traits>::DeliveryOwner() : delivery_(std::make_shared<Delivery<Traits>>()) {}

template <class Traits>
DeliveryOwner<Traits>::~DeliveryOwner() = default;

template <class Traits>
bool DeliveryOwner<Traits>::statisticsEnabled() const {
  return delivery_->statisticsEnabled.load();
}

template <class Traits>
void DeliveryOwner<Traits>::setStatisticsEnabled(bool enabled) {
  delivery_->statisticsEnabled = enabled;
}

template <class Traits>
bool DeliveryOwner<Traits>::debugModeEnabled() const {
  return delivery_->debugModeEnabled.load();
}

template <class Traits>
void DeliveryOwner<Traits>::setDebugModeEnabled(bool enabled) {
  delivery_->debugModeEnabled = enabled;
}

template <class Traits>
uint64_t DeliveryOwner<Traits>::maxLogCount() const {
  return delivery_->maxLogCount.load();
}

template <class Traits>
void DeliveryOwner<Traits>::setMaxLogCount(uint64_t count) {
  delivery_->maxLogCount = count;
}

template <class Traits>
void DeliveryOwner<Traits>::writeDebugLine(const std::string& text) const {
  delivery_->logDebug("%@", text);
}

}  // namespace orvane::lifecycle
