/*
 * Moves events from a pending deque into an in-flight vector, hands that batch to the report
 * service and keeps a cache file in step with both lists. Enqueueing, timer ticks, the init answer
 * and successful batches lead to flushPendingEventsLocked, which starts a batch when none is in
 * flight and canBuildRequestLocked agrees. Outcomes return through async() carrying their batch
 * number, so that stale ones can be told apart. Methods ending in Locked expect to be on
 * stateQueue_. cacheDirty_ decides how the file follows a new event: by appending one line while
 * it is false, by a full rewrite otherwise.
 */
#include "sdk/analytics/events/KVEventReportManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Files.h"
#include "platform/system/UserDefaults.h"
#include "sdk/analytics/events/KVEventReportService.h"
#include "sdk/analytics/events/KVEventSystemProperties.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVDeviceInfoService.h"
#include "sdk/foundation/device/KVIPGeographicManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkResponse.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

using platform::dispatch::Queue;
using platform::dispatch::Timer;

constexpr KVLogTag kTag = KVLogTagGeneral;
constexpr KVLogTag kNetworkTag = KVLogTagNetwork;

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

int64_t nowMillis() { return platform::Clock::nowMillis(); }

// For a log argument that is an object or none: referred to, so the line copies nothing.
const Json& emptyObject() {
  // Allocated once and never freed, so the reference stays valid even while static objects are
  // destroyed at exit.
  static const Json* const kEmpty = new Json(Json::object());
  return *kEmpty;
}

// "{事件名: a, 属性: {...}}, {事件名: b, 属性: {...}}"
std::string describeEvents(const std::vector<KVEventPayload>& events, bool withAttributes) {
  std::string text;
  for (const KVEventPayload& event : events) {
    if (withAttributes) {
      text += format("{事件名: %@, 属性: %@}, ", event.eventName,
                     event.rawAttributes.is_null() ? Json::object() : event.rawAttributes);
    } else {
      text += format("{事件名: %@}, ", event.eventName);
    }
  }
  // Cuts the ", " after the last entry. An empty list leaves the text empty, and the size check
  // keeps the subtraction from wrapping.
  if (text.size() >= 2) text.resize(text.size() - 2);
  return text;
}

}  // namespace

// MARK: - Life cycle

KVEventReportManager& KVEventReportManager::sharedManager() { return ref(); }

KVEventReportManager::KVEventReportManager(Key) : stateQueue_(Queue::serial(kQueueLabel)) {
  iosUUID_ = KVKeychainUUIDManager::getOrCreateLoginUUID().value_or("");
  // applyConfigLocked asserts that it runs on the state queue, so even the constructor has to go
  // through sync.
  stateQueue_.sync([this] { applyConfigLocked(defaultConfig()); });
  cachedInstallTracked_ =
      platform::UserDefaults::standardUserDefaults().boolForKey(kInstallTrackedKey);
  eventsCacheFilePath_ = defaultEventsCacheFilePath();
  // Built even when the path is empty; the load and persist methods test the path before they use
  // the object.
  cacheFile_ = std::make_unique<KVEventCacheFile>(eventsCacheFilePath_);
}

KVEventReportManager::~KVEventReportManager() = default;

// Needs a shared_ptr to own the manager already: async() relies on weak_from_this(), which is
// empty during construction, so work queued from the constructor would be dropped.
void KVEventReportManager::didCreate() {
  size_t immediate = 0;
  int64_t period = 0;
  int64_t batch = 0;
  stateQueue_.sync([&] {
    immediate = immediateEventNameSet_.size();
    period = effectivePeriodSecondsLocked();
    batch = effectiveBatchSizeLocked();
  });
  // Restored events go first on the state queue, ahead of anything a producer queues.
  async([](KVEventReportManager& self) { self.loadCachedEventsFromDiskLocked(); });
  KVLogUtils::info(kTag, "[EventReport] 默认配置加载完成 - immediate=%lu period=%ld batch=%ld",
                   immediate, period, batch);
  std::weak_ptr<KVEventReportManager> weak = weak_from_this();
  // Started from a global queue, so looking up the address and issuing the request do not hold up
  // events on the state queue.
  platform::dispatch::globalQueue().async([weak] {
    if (auto self = weak.lock()) self->updateCountryFromIP();
  });
}

void KVEventReportManager::waitForQueuedWork() {
  // On a serial queue the empty block runs after the blocks queued before it, so its return means
  // they are done. Work those blocks queue once this call has entered the queue is not waited for.
  stateQueue_.sync([] {});
}

void KVEventReportManager::async(std::function<void(KVEventReportManager&)> work) {
  std::weak_ptr<KVEventReportManager> weak = weak_from_this();
  // The queued block holds a weak reference, so waiting work does not prolong the manager's life;
  // lock() then keeps it alive for the length of the call.
  stateQueue_.async([weak, work = std::move(work)] {
    if (auto self = weak.lock()) work(*self);
  });
}

// MARK: - Configuration

KVEventReportConfig KVEventReportManager::defaultConfig() {
  static const Json kDefault = {
      {"batchSize", kDefaultBatchSize},
      {"periodSeconds", kDefaultPeriodSeconds},
      {"immediateEventNames",
       {"sdk_init", "app_start", "app_session", "app_install", "app_login", "app_end",
        "level_start", "level_win", "level_lose"}}};
  // The parser returns an optional. The fallback builds the configuration from the same three
  // values, so callers get a usable one either way.
  if (auto config = KVEventReportConfig::configFromDictionary(kDefault)) return *config;
  return KVEventReportConfig(std::vector<std::string>(kDefault["immediateEventNames"]),
                             kDefaultPeriodSeconds, kDefaultBatchSize);
}

void KVEventReportManager::applyConfigLocked(KVEventReportConfig config) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  configStorage_ = std::move(config);
  // A set makes the lookup for a new event cheap and collapses duplicate names. It must be rebuilt
  // together with configStorage_, or the two would disagree.
  immediateEventNameSet_ = std::set<std::string>(configStorage_.immediateEventNames.begin(),
                                                 configStorage_.immediateEventNames.end());
  // A configuration that leaves this name out cannot turn it off. configStorage_ keeps the list as
  // received, which is why immediateEventNames() adds the name again to its own result.
  immediateEventNameSet_.insert("app_session");
}

int64_t KVEventReportManager::effectiveBatchSizeLocked() const {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // A stored 0 or -3 gives 15, while 1 is kept. With a raw 0, one event would already count as a
  // full batch, yet an unforced flush would take min(n, 0) = 0 events.
  return configStorage_.batchSize < 1 ? kDefaultBatchSize : configStorage_.batchSize;
}

int64_t KVEventReportManager::effectivePeriodSecondsLocked() const {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // Keeps a zero or negative interval away from the repeating timer: a stored 0 becomes 30
  // seconds.
  return configStorage_.periodSeconds < 1 ? kDefaultPeriodSeconds : configStorage_.periodSeconds;
}

KVEventReportConfig KVEventReportManager::currentConfig() const {
  KVEventReportConfig config;
  stateQueue_.sync([&] { config = configStorage_; });
  return config;
}

std::optional<std::string> KVEventReportManager::traceId() const {
  std::optional<std::string> value;
  stateQueue_.sync([&] { value = traceIdStorage_; });
  return value;
}

std::optional<int64_t> KVEventReportManager::lastUpdateDate() const {
  std::optional<int64_t> value;
  stateQueue_.sync([&] { value = lastUpdateStorage_; });
  return value;
}

std::vector<std::string> KVEventReportManager::immediateEventNames() const {
  std::vector<std::string> names = currentConfig().immediateEventNames;
  if (std::find(names.begin(), names.end(), "app_session") == names.end()) {
    names.push_back("app_session");
  }
  return names;
}

// This and preferredBatchSize() return the stored numbers unadjusted: a configured period of 0
// reads as 0 here, although the timer runs with 30.
int64_t KVEventReportManager::preferredPeriodSeconds() const {
  return currentConfig().periodSeconds;
}

int64_t KVEventReportManager::preferredBatchSize() const { return currentConfig().batchSize; }

// Waits for the state queue, so code already on it must look in immediateEventNameSet_ directly,
// as enqueuePayloadLocked does.
bool KVEventReportManager::shouldUploadImmediatelyForEvent(const std::string& name) const {
  if (name.empty()) return false;
  bool immediate = false;
  stateQueue_.sync([&] { immediate = immediateEventNameSet_.count(name) > 0; });
  return immediate;
}

// An answer that is missing, unsuccessful or without a reportConfig changes nothing: the previous
// configuration and eventInitReady_ stay, and events go on collecting.
void KVEventReportManager::updateWithInitResponse(
    const std::optional<KVEventInitResponse>& response) {
  if (!response || !response->isSuccess()) {
    KVLogUtils::warning(kTag, "[EventReport] 收到无效的初始化响应，code=%ld message=%@",
                        response ? response->code : 0,
                        response ? Json(response->message) : Json(nullptr));
    return;
  }
  if (!response->data || !response->data->reportConfig) {
    KVLogUtils::warning(kTag, "[EventReport] 初始化响应缺少reportConfig，traceId=%@",
                        response->data ? response->data->traceId : std::nullopt);
    return;
  }
  // Copies, because the queued block may run after the caller's response is gone.
  const KVEventReportConfig config = *response->data->reportConfig;
  const std::optional<std::string> trace = response->data->traceId;
  // The order matters: the timer restart reads the period just installed, and the flush would be
  // refused by canBuildRequestLocked if eventInitReady_ were still false.
  async([config, trace](KVEventReportManager& self) {
    self.applyConfigLocked(config);
    self.traceIdStorage_ = trace;
    self.lastUpdateStorage_ = nowMillis();
    self.eventInitReady_ = true;
    self.restartFlushTimerLocked();
    self.flushPendingEventsLocked(true);
  });
  // Counted from the local copy, since the block queued above may not have run yet when this line
  // is logged.
  std::set<std::string> names(config.immediateEventNames.begin(), config.immediateEventNames.end());
  names.insert("app_session");
  KVLogUtils::info(kTag, "[EventReport] 初始化配置更新成功 - immediate=%lu period=%ld batch=%ld",
                   names.size(),
                   config.periodSeconds < 1 ? kDefaultPeriodSeconds : config.periodSeconds,
                   config.batchSize < 1 ? kDefaultBatchSize : config.batchSize);
}

// Drops queued events, batch state and configuration, but keeps userUUID_, adjustId_ and the
// common properties. With eventInitReady_ false again, new events are queued and cached but not
// sent until another valid init answer arrives.
void KVEventReportManager::reset() {
  async([](KVEventReportManager& self) {
    self.applyConfigLocked(defaultConfig());
    self.traceIdStorage_.reset();
    self.lastUpdateStorage_.reset();
    self.eventInitReady_ = false;
    self.lastAppSessionHeartbeatTimestamp_ = 0;
    self.pendingEvents_.clear();
    self.inflightEvents_.clear();
    self.stopFlushTimerLocked();
    self.appSessionHeartbeatTimer_.cancel();
    self.appSessionHeartbeatTimer_ = Timer();
    self.isFlushing_ = false;
    ++self.inflightBatch_;  // an answer still on its way belongs to no batch now
    // Both lists are empty by now, so persistEventsLocked removes the file; otherwise the dropped
    // events would be restored at the next start.
    self.cacheDirty_ = true;
    self.persistEventsLocked();
    KVLogUtils::info(kTag, "[EventReport] 配置已重置");
  });
}

KVEventReportManager::Snapshot KVEventReportManager::snapshot() const {
  Snapshot snapshot;
  // One block copies all the fields, so they describe the same moment between two pieces of queue
  // work.
  stateQueue_.sync([&] {
    snapshot.pending.assign(pendingEvents_.begin(), pendingEvents_.end());
    snapshot.inflight = inflightEvents_;
    snapshot.isFlushing = isFlushing_;
    snapshot.eventInitReady = eventInitReady_;
    snapshot.flushTimerActive = flushTimer_.isActive();
    snapshot.heartbeatActive = appSessionHeartbeatTimer_.isActive();
    snapshot.lastServerTime = lastServerTime_;
    snapshot.userUUID = userUUID_;
    snapshot.adjustId = adjustId_;
    snapshot.cachedCountry = cachedCountry_;
  });
  return snapshot;
}

// MARK: - Readiness, enqueue and flush

bool KVEventReportManager::canBuildRequestLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (pendingEvents_.empty()) return false;
  if (KVAPIManager::sharedManager().isRefreshingLoginToken()) return false;
  if (!eventInitReady_) return false;
  if (!userUUID_.empty()) return true;
  const std::optional<std::string> stored = KVAPIManager::sharedManager().getCurrentUserUUID();
  if (!stored || stored->empty()) return false;
  userUUID_ = *stored;
  return true;
}

void KVEventReportManager::enqueuePayloadLocked(KVEventPayload payload, bool stamped) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (!stamped) {
    const Json resolved = resolvedCommonPropertiesLocked();
    if (!resolved.empty()) payload.mergeAdditionalAttributes(resolved, false);
  }
  // Copied before the move on the next line empties the payload; the immediate check further down
  // still needs it.
  const std::string name = payload.eventName;
  pendingEvents_.push_back(std::move(payload));
  const Json& queued = pendingEvents_.back().rawAttributes;
  KVLogUtils::info(kTag,
                   "[EventReport] 事件入库完成 - 事件名: %@, 属性: %@, 当前pending队列数量: %lu",
                   name, queued.is_null() ? emptyObject() : queued, pendingEvents_.size());
  // Written to the file before any flush is considered, so an event is on its way to disk before
  // it is on its way to the server.
  persistAppendedLocked();

  const bool immediate = immediateEventNameSet_.count(name) > 0;
  // Counts pending events alone. With a batch size of 15, the 15th pending event triggers a flush,
  // however many are in flight.
  const bool full = static_cast<int64_t>(pendingEvents_.size()) >= effectiveBatchSizeLocked();
  // An immediate event that cannot be sent yet takes the timer branch and is retried on a tick. If
  // a batch is already in flight, the flush call returns at once and the event waits for that
  // outcome.
  if ((immediate || full) && canBuildRequestLocked()) {
    flushPendingEventsLocked(true);
  } else {
    startFlushTimerLocked();
  }
}

void KVEventReportManager::flushPendingEvents() {
  async([](KVEventReportManager& self) { self.flushPendingEventsLocked(true); });
}

void KVEventReportManager::flushPendingEventsLocked(bool force) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (isFlushing_) return;  // the batch in flight continues the work when it ends
  if (!canBuildRequestLocked()) {
    KVLogUtils::info(kTag,
                     "[EventReport] flush跳过 - force=%@ pending=%lu initReady=%@ "
                     "refreshingToken=%@ userUUID=%@ adjustId=%@",
                     yesNo(force), pendingEvents_.size(), yesNo(eventInitReady_),
                     yesNo(KVAPIManager::sharedManager().isRefreshingLoginToken()),
                     yesNo(!currentUUIDLocked().empty()), yesNo(!adjustId_.empty()));
    return;
  }
  // With 40 events pending and a batch size of 15, a forced flush takes all 40; an unforced one
  // takes 15 and leaves 25.
  const size_t count =
      force ? pendingEvents_.size()
            : std::min(pendingEvents_.size(), static_cast<size_t>(effectiveBatchSizeLocked()));
  if (count == 0) return;
  // assign() overwrites the vector without losing events, because it is empty whenever isFlushing_
  // is false: success and reset clear it, and failure moves its events back.
  inflightEvents_.assign(std::make_move_iterator(pendingEvents_.begin()),
                         std::make_move_iterator(pendingEvents_.begin() + count));
  pendingEvents_.erase(pendingEvents_.begin(), pendingEvents_.begin() + count);
  isFlushing_ = true;
  ++inflightBatch_;
  // In flight then pending: the file's order is unchanged by the move.
  if (cacheDirty_) persistEventsLocked();
  sendEventsBatchLocked();
}

void KVEventReportManager::sendEventsBatchLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // Resolved again at send time, so events that waited, or came from the file, are merged with the
  // current common properties and not just those known when they were queued.
  const Json common = resolvedCommonPropertiesLocked();
  if (!common.empty()) {
    bool changed = false;
    for (KVEventPayload& event : inflightEvents_) {
      // The copy is there for the comparison below: the full rewrite of the cache file is skipped
      // when the merge altered no event.
      const Json before = event.rawAttributes;
      event.mergeAdditionalAttributes(common, true);
      changed = changed || event.rawAttributes != before;
    }
    if (changed) {
      cacheDirty_ = true;
      persistEventsLocked();
    }
  }

  const uint64_t batch = inflightBatch_;
  std::optional<KVEventAddRequest> request = buildRequestWithEvents(inflightEvents_);
  if (!request) {
    // The failure is queued, not called directly, so the flush that led here finishes first. Code
    // 0 takes the ordinary timer path, and the events return to the pending list.
    async([batch](KVEventReportManager& self) { self.batchFailedLocked(batch, 0); });
    return;
  }
  KVLogUtils::info(kNetworkTag, "[EventReport] 事件准备上报 - 数量: %lu, 事件详情: %@",
                   inflightEvents_.size(), describeEvents(inflightEvents_, true));

  std::weak_ptr<KVEventReportManager> weak = weak_from_this();
  // Captured now because the callbacks run outside the state queue's control, when inflightEvents_
  // may have been cleared or may hold another batch.
  const size_t count = inflightEvents_.size();
  const std::string names = describeEvents(inflightEvents_, false);
  // Both callbacks work on captured values and leave the lists alone; async() brings the outcome
  // to the state queue. If the manager is gone, the log line is all that happens.
  auto succeeded = [weak, batch, count, names](const KVEventAddResponse& response) {
    KVLogUtils::info(kNetworkTag,
                     "[EventReport] 事件上报成功 - 数量: %lu, 事件列表: %@, traceId: %@", count,
                     names, response.traceId);
    if (auto self = weak.lock()) {
      self->async([batch](KVEventReportManager& manager) { manager.batchSucceededLocked(batch); });
    }
  };
  auto failed = [weak, batch, count, names](const Error& error) {
    KVLogUtils::error(kNetworkTag, "[EventReport] 事件上报失败 - 数量: %lu, 事件列表: %@, 错误: %@",
                      count, names, error.localizedDescription());
    const int64_t code = error.code;
    if (auto self = weak.lock()) {
      self->async(
          [batch, code](KVEventReportManager& manager) { manager.batchFailedLocked(batch, code); });
    }
  };
  KVEventReportService::sharedService().reportEventsWithRequest(request, std::move(succeeded),
                                                                std::move(failed));
}

void KVEventReportManager::batchSucceededLocked(uint64_t batch) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // Example: reset() during batch 7 clears isFlushing_ and moves the number to 8, and the next
  // flush makes it 9. A late answer for 7 then matches nothing and cannot clear the events of
  // batch 9.
  if (!isFlushing_ || batch != inflightBatch_) {
    KVLogUtils::warning(kTag, "[EventReport] 忽略非当前批次的上报结果 batch=%llu", batch);
    return;
  }
  // Must come before the follow-up flush, which returns immediately while this flag is set.
  isFlushing_ = false;
  lastUpdateStorage_ = nowMillis();
  inflightEvents_.clear();
  // The delivered events have to leave the file as well, or the next start would load and send
  // them again.
  cacheDirty_ = true;
  persistEventsLocked();
  if (!pendingEvents_.empty()) {
    // Unforced, so a backlog drains in steps: 40 pending events at a batch size of 15 go out as
    // 15, 15 and 10, a success starting the next step.
    flushPendingEventsLocked(false);
  } else {
    // Nothing is left to send; the next enqueued event that is not flushed at once starts the
    // timer again.
    stopFlushTimerLocked();
  }
}

void KVEventReportManager::batchFailedLocked(uint64_t batch, int64_t code) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (!isFlushing_ || batch != inflightBatch_) {
    KVLogUtils::warning(kTag, "[EventReport] 忽略非当前批次的上报结果 batch=%llu", batch);
    return;
  }
  // Restored before isFlushing_ is cleared, which keeps the rule that no events sit in the
  // in-flight list while no batch is running.
  restoreEventsLocked();
  isFlushing_ = false;
  if (code == 401) {
    // Gives the silent re-login time to bring a new token.
    delayedTimerStart_.cancel();
    std::weak_ptr<KVEventReportManager> weak = weak_from_this();
    delayedTimerStart_ = stateQueue_.after(std::chrono::seconds(5), [weak] {
      if (auto self = weak.lock()) self->startFlushTimerLocked();
    });
  } else {
    startFlushTimerLocked();
  }
}

void KVEventReportManager::restoreEventsLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // In flight [a, b] and pending [c] become [a, b, c], so older events are still sent first.
  pendingEvents_.insert(pendingEvents_.begin(), std::make_move_iterator(inflightEvents_.begin()),
                        std::make_move_iterator(inflightEvents_.end()));
  inflightEvents_.clear();
  // Back at the head in their order: the file already shows this sequence.
  if (cacheDirty_) persistEventsLocked();
}

void KVEventReportManager::startFlushTimerLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // An active timer is left alone, with the period it was created with. A changed period therefore
  // takes effect through restartFlushTimerLocked, not through this method.
  if (flushTimer_.isActive()) return;
  // The manager owns the timer, so a strong reference in the handler would form a cycle and keep
  // both alive.
  std::weak_ptr<KVEventReportManager> weak = weak_from_this();
  flushTimer_ = Timer::repeating(
      platform::dispatch::globalQueue(platform::dispatch::Priority::Background),
      std::chrono::seconds(effectivePeriodSecondsLocked()),
      [weak] {
        if (auto self = weak.lock()) self->flushPendingEvents();
      },
      std::chrono::seconds(1));
}

void KVEventReportManager::stopFlushTimerLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  flushTimer_.cancel();
  flushTimer_ = Timer();
  // Without this, a delay still waiting after a 401 could start the timer again after it was
  // stopped.
  delayedTimerStart_.cancel();
}

void KVEventReportManager::restartFlushTimerLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  stopFlushTimerLocked();
  startFlushTimerLocked();
}

// MARK: - Cache file

std::string KVEventReportManager::defaultEventsCacheFilePath() {
  std::filesystem::path base = platform::Files::cachesDirectory();
  if (base.empty()) base = platform::Files::temporaryDirectory();
  if (base.empty()) return {};
  const std::filesystem::path directory = base / kCacheDirectoryName;
  std::error_code failure;
  // The error_code overload reports failure without throwing. The path is returned even then, and
  // later writes to it log their own errors.
  std::filesystem::create_directories(directory, failure);
  if (failure) {
    KVLogUtils::error(kTag, "[EventReport] 创建事件缓存目录失败: %@", failure.message());
  }
  return (directory / kCacheFileName).string();
}

// In-flight events come first because they are older. A restart then restores the same order that
// a failed batch would produce in memory.
std::vector<Json> KVEventReportManager::allCachedEventsLocked() const {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  std::vector<Json> all;
  all.reserve(inflightEvents_.size() + pendingEvents_.size());
  for (const KVEventPayload& event : inflightEvents_) all.push_back(event.toDictionary());
  for (const KVEventPayload& event : pendingEvents_) all.push_back(event.toDictionary());
  return all;
}

// Call it right after pushing to pendingEvents_: back() is taken as the one event the file lacks.
// Calling it after any other change would leave that change out of the file.
void KVEventReportManager::persistAppendedLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (eventsCacheFilePath_.empty()) return;
  const size_t total = inflightEvents_.size() + pendingEvents_.size();
  std::string error;
  const KVEventPayload& queued = pendingEvents_.back();
  // total - 1 is the number of events before this one: 2 in flight and 3 pending give 5, so 4 is
  // passed. A dirty cache or a failed append falls through to the full rewrite.
  if (!cacheDirty_ &&
      cacheFile_->appendWritten([&](std::string& out) { queued.appendWireLine(out); }, total - 1,
                                error)) {
    KVLogUtils::debug(kTag, "[EventReport] 事件缓存写入成功，数量=%lu", total);
    return;
  }
  cacheDirty_ = true;
  persistEventsLocked();
}

void KVEventReportManager::persistEventsLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (eventsCacheFilePath_.empty()) return;
  std::string error;
  if (inflightEvents_.empty() && pendingEvents_.empty()) {
    // Asked before the removal, so the message appears when there was a file to delete and not on
    // each call with empty lists.
    const bool existed = cacheFile_->exists();
    if (cacheFile_->remove(error)) {
      cacheDirty_ = false;
      if (existed) KVLogUtils::info(kTag, "[EventReport] 事件缓存文件已清空");
    } else {
      // cacheDirty_ is not touched here. Callers that emptied the lists have set it already, so
      // the next event causes a full write instead of an append to leftover content.
      KVLogUtils::warning(kTag, "[EventReport] 删除事件缓存文件失败: %@", error);
    }
    return;
  }
  const std::vector<Json> all = allCachedEventsLocked();
  if (cacheFile_->replace(all, error)) {
    cacheDirty_ = false;
    KVLogUtils::debug(kTag, "[EventReport] 事件缓存写入成功，数量=%lu", all.size());
  } else {
    // The queue in memory stays authoritative; the next change writes the whole file again.
    cacheDirty_ = true;
    KVLogUtils::error(kTag, "[EventReport] 事件缓存写入失败: %@", eventsCacheFilePath_);
  }
}

void KVEventReportManager::loadCachedEventsFromDiskLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  if (eventsCacheFilePath_.empty()) {
    KVLogUtils::info(kTag, "[EventReport] 本地事件缓存为空");
    return;
  }
  KVEventCacheFile::LoadResult result = cacheFile_->load();
  using Status = KVEventCacheFile::LoadStatus;
  if (result.status == Status::Corrupt || result.status == Status::Unreadable) {
    KVLogUtils::warning(kTag, "[EventReport] 读取事件缓存失败: %@", result.reason);
    if (result.movedTo) {
      KVLogUtils::warning(kTag, "[EventReport] 损坏的事件缓存已移至: %@", result.movedTo->string());
    }
  } else if (result.status == Status::Recovered) {
    KVLogUtils::warning(kTag, "[EventReport] 事件缓存文件不完整，已恢复 %lu 条事件，丢弃 %lu 行",
                        result.elements.size(), result.droppedLines);
  }
  std::vector<KVEventPayload> restored;
  restored.reserve(result.elements.size());
  for (Json& element : result.elements) {
    // Moved: a long queue is held once, not twice.
    if (auto payload = KVEventPayload::payloadFromDictionary(std::move(element))) {
      restored.push_back(std::move(*payload));
    }
  }
  // Elements that are not events stay out of the queue; the next write drops them from the file.
  // An intact file is otherwise left as it is: the next event is appended to it.
  cacheDirty_ = cacheDirty_ || restored.size() != result.elements.size() ||
                result.status == Status::Unreadable;
  if (restored.empty()) {
    KVLogUtils::info(kTag, "[EventReport] 本地事件缓存为空");
    return;
  }
  // Restoring starts neither a flush nor the timer; the events wait for the init answer or for
  // later activity.
  for (KVEventPayload& payload : restored) pendingEvents_.push_back(std::move(payload));
  KVLogUtils::info(kTag, "[EventReport] 从本地缓存恢复 %lu 条事件", restored.size());
}

// MARK: - Common properties

void KVEventReportManager::setCommonProperties(const Json& properties) {
  // Anything but an object is ignored and the current properties stay, whereas an empty object is
  // passed on as an empty set of entries.
  if (!properties.is_object()) return;
  CommonProperties values;
  for (const auto& [key, value] : properties.items()) values.emplace_back(key, value);
  setCommonProperties(values);
}

void KVEventReportManager::setCommonProperties(const CommonProperties& properties) {
  stateQueue_.sync([&] {
    // Old keys are stripped before the current properties are merged in. The removal just marks
    // the cache dirty, and the merge then writes the file once for both changes.
    const std::vector<std::string> removed = commonPropertyPool_.set(properties);
    if (!removed.empty()) removeKeysFromQueueLocked(removed);
    mergeCommonPropertiesIntoQueueLocked();
  });
}

void KVEventReportManager::removeCommonProperty(const std::string& key) {
  if (key.empty()) return;
  stateQueue_.sync([&] {
    commonPropertyPool_.remove(key);
    // commonProperties_ is the last resolved copy of the pool, so the key has to go from both.
    commonProperties_.erase(key);
    removeKeysFromQueueLocked({key});
    cacheDirty_ = true;
    persistEventsLocked();
  });
}

void KVEventReportManager::clearCommonProperties() {
  stateQueue_.sync([&] {
    // Collected first, because the object that supplies the keys is emptied two steps later.
    std::vector<std::string> keys;
    for (const auto& [key, value] : commonProperties_.items()) keys.push_back(key);
    commonPropertyPool_.clear();
    commonProperties_ = Json::object();
    removeKeysFromQueueLocked(keys);
    cacheDirty_ = true;
    persistEventsLocked();
  });
}

void KVEventReportManager::removeKeysFromQueueLocked(const std::vector<std::string>& keys) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // In-flight events are stripped too, since a failed batch returns them to the queue and they are
  // part of the cache file. Writing that file is left to the caller.
  for (KVEventPayload& event : inflightEvents_) event.removeAttributesForKeys(keys);
  for (KVEventPayload& event : pendingEvents_) event.removeAttributesForKeys(keys);
  cacheDirty_ = true;
}

void KVEventReportManager::mergeCommonPropertiesIntoQueueLocked() {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  const Json resolved = resolvedCommonPropertiesLocked();
  for (KVEventPayload& event : inflightEvents_) event.mergeAdditionalAttributes(resolved, true);
  for (KVEventPayload& event : pendingEvents_) event.mergeAdditionalAttributes(resolved, true);
  cacheDirty_ = true;
  persistEventsLocked();
}

// Starts from the system properties and lays the common ones on top, so a common property with the
// same key wins. Providers are resolved on the state queue and must not call the manager's
// synchronous methods, which would wait on themselves.
Json KVEventReportManager::resolvedCommonPropertiesLocked(size_t room) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  const Json& system = systemCommonPropertiesLocked();
  // Kept as a member because clearCommonProperties() takes from it the keys to strip from queued
  // events.
  commonProperties_ = commonPropertyPool_.resolved();
  // Copied into an object with room, not copied and then grown.
  Json properties = system.is_object() ? Json::object() : system;
  if (system.is_object()) {
    auto& members = properties.get_ref<Json::object_t&>();
    // For 20 system members, 5 common ones and a room of 3, space for 28 is reserved, so the
    // additions cause no regrowth.
    members.reserve(system.size() + commonProperties_.size() + room);
    for (const auto& member : system.get_ref<const Json::object_t&>()) members.push_back(member);
  }
  for (const auto& [key, value] : commonProperties_.items()) properties[key] = value;
  return properties;
}

// MARK: - Country from the IP address

void KVEventReportManager::updateCountryFromIP() {
  auto& config = OVConfigReader::sharedInstance();
  const std::string ip = KVDeviceInfoService::sharedService().getIPAddress().value_or("");
  std::weak_ptr<KVEventReportManager> weak = weak_from_this();
  auto answered = [weak](const KVNetworkResponse& response) {
    // A response without data becomes a null value, which the object check below turns into a
    // logged failure.
    const Json data = response.data.value_or(Json());
    KVLogUtils::info(kTag, "[EventReport] 从IP获取国家地区响应数据: %@", data);
    if (!data.is_object()) {
      KVLogUtils::error(kTag, "[EventReport] 从IP获取国家地区失败: 响应数据格式错误");
      return;
    }
    const Json* code = KVJSONUtils::member(data, "code");
    // A missing code counts as failure, just like a value other than 0.
    const bool ok = code && event_detail::integerValue(*code) == 0;
    if (!ok) {
      const Json* message = KVJSONUtils::member(data, "msg");
      KVLogUtils::error(kTag, "[EventReport] 从IP获取国家地区失败: 错误码: %@, 错误信息: %@",
                        code ? *code : Json(nullptr), message ? *message : Json(nullptr));
      return;
    }
    const Json* geography = KVJSONUtils::member(data, "data");
    if (!geography || !geography->is_object()) {
      KVLogUtils::error(kTag, "[EventReport] 从IP获取国家地区失败: 地理位置数据为空");
      return;
    }
    KVLogUtils::info(kTag, "[EventReport] 从IP获取国家地区数据: %@", *geography);
    // A missing nation becomes an empty string, which applyCountryFromIPLocked rejects, so it
    // needs no branch of its own.
    const std::string nation = KVJSONUtils::stringMember(*geography, "nation").value_or("");
    if (auto self = weak.lock()) {
      self->async(
          [nation](KVEventReportManager& manager) { manager.applyCountryFromIPLocked(nation); });
    }
  };
  // Captures nothing, as a failed request is just logged and cachedCountry_ keeps its value.
  auto failed = [](const KVNetworkResponse& response) {
    KVLogUtils::error(kTag, "[EventReport] 从IP获取国家地区失败: %@",
                      response.error ? response.error->localizedDescription() : std::string());
  };
  KVIPGeographicManager::sharedInstance().getIPGeographicInfoWithAppName(
      config.krtName().value_or(""), "iOS", config.appVersion().value_or(""), ip,
      std::move(answered), std::move(failed));
}

void KVEventReportManager::applyCountryFromIPLocked(const std::string& nation) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  // An empty name or the placeholder "保留" leaves cachedCountry_ as it was, so an unusable answer
  // cannot overwrite an earlier good one.
  if (nation.empty() || nation == "保留") {
    KVLogUtils::info(kTag, "[EventReport] 从IP获取的国家地区无效: %@，将使用设备信息中的国家地区",
                     nation);
    return;
  }
  cachedCountry_ = nation;
  KVLogUtils::info(kTag, "[EventReport] 从IP获取国家地区成功: %@", nation);
}

}  // namespace orvane
