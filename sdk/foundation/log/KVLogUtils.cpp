/*
 * Filters log lines by level, queues them, and formats and writes them on one serial queue, with
 * an optional monitor fed on the main queue. A logging call checks the level and pushes its work;
 * drain takes the whole backlog, and process builds a line's text only when someone will see it.
 * The same queue carries steps, which are callbacks such as the file clean-up, in order with the
 * lines. Settings are read live from the installed record, and separate mutexes guard the
 * settings, the pending work, the spare buffers, the monitor and the log file.
 */
#include "sdk/foundation/log/KVLogUtils.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Locale.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Files.h"

namespace orvane {

namespace fs = std::filesystem;
namespace dispatch = platform::dispatch;

namespace {

constexpr char kSubsystem[] = "com.orvane";
constexpr char kCategory[] = "KVLogUtils";
constexpr char kQueueLabel[] = "com.orvane.log";
constexpr char kErrorDomain[] = "KVLogError";
constexpr char kUploadDisabledMessage[] = "日志上传未启用或URL未设置";
constexpr char kUploadUnsupportedMessage[] = "日志上传不受支持";
constexpr int64_t kUploadDisabledCode = 1001;
constexpr int64_t kUploadUnsupportedCode = 1002;

constexpr std::array<const char*, 5> kLevelNames = {"VERBOSE", "DEBUG", "INFO", "WARNING", "ERROR"};
// Indexed by tag value, so the order must follow the KVLogTag constants; a new tag needs its name
// at the same position.
constexpr std::array<const char*, 21> kTagNames = {
    "GENERAL", "AD",       "AD_REQUEST",     "AD_SHOW", "AD_CLICK",     "NETWORK",
    "CACHE",   "BIDDING",  "WATERFALL",      "REWARD",  "INTERSTITIAL", "BANNER",
    "NATIVE",  "SDK_INIT", "INITIALIZATION", "ERROR",   "PERFORMANCE",  "API",
    "IAP",     "FIREBASE", "LOGIN"};

// Levels are not clamped. Level 5 and above have no name and give "UNKNOWN" instead of reading
// past the table.
const char* levelName(KVLogLevel level) {
  return level < kLevelNames.size() ? kLevelNames[level] : "UNKNOWN";
}
const char* tagName(KVLogTag tag) { return tag < kTagNames.size() ? kTagNames[tag] : "UNKNOWN"; }

// The sensitive-data rules, in the order they apply.
struct RuleSource {
  const char* pattern;
  const char* replacement;
};
// Each rule works on the text the one before it left. "token=abc123, id 123456" becomes
// "token=***, id 123456" by the first rule and "token=***, id ***" by the last. The word
// boundaries leave digits that are joined to letters alone.
constexpr std::array<RuleSource, 4> kRuleSources = {{
    {R"re((?i)(password|pwd|token|key|secret)\s*[=:]\s*['"]?([^'"\s,}\]]+))re", "$1=***"},
    {R"re((?i)(authorization)\s*:\s*['"]?([^'"\s,}\]]+))re", "$1=***"},
    {R"re(\b\d{13,19}\b)re", "***"},
    {R"re(\b\d{6,11}\b)re", "***"},
}};

struct Rule {
  std::unique_ptr<icu::RegexPattern> pattern;
  icu::UnicodeString replacement;
};

// Compiled once per process; a compiled pattern is immutable and safe to share across threads.
const std::vector<Rule>& sensitiveRules() {
  // The static is initialised once even when threads race for it. The table is never deleted, so
  // lines logged during static destruction can still use it.
  static const std::vector<Rule>* rules = [] {
    auto* table = new std::vector<Rule>();
    for (const auto& source : kRuleSources) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError parseError;
      std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
          icu::UnicodeString::fromUTF8(source.pattern), 0, parseError, status));
      if (U_FAILURE(status) || !pattern) continue;  // left out; the others still apply
      table->push_back(Rule{std::move(pattern), icu::UnicodeString::fromUTF8(source.replacement)});
    }
    return table;
  }();
  return *rules;
}

// A file whose time cannot be read has no date; the clean-up sorts it last and never counts it as
// old.
std::optional<int64_t> modificationMillis(const fs::path& path) {
  std::error_code ec;
  auto time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

bool isWhiteSpaceOrNewline(UChar32 c) { return u_isUWhiteSpace(c); }

// Seconds as a timer interval; none when the value cannot serve as one.
std::optional<dispatch::Duration> timerInterval(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
  // 3,153,600,000 s, which even in nanoseconds is about 3.2e18 and fits a signed 64-bit integer.
  constexpr double kMaxSeconds = 100.0 * 365 * 86400;  // keeps the conversion in range
  seconds = std::min(seconds, kMaxSeconds);
  return std::chrono::duration_cast<dispatch::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// The line date, from one formatter made once. Within one second only the milliseconds change,
// so the formatted second is kept and the milliseconds appended.
struct KVLogUtils::LineDate {
  platform::DateFormat format;
  // A value no real time gives, so the first call has to format its second.
  int64_t second = std::numeric_limits<int64_t>::min();
  std::string prefix;

  LineDate()
      : format("yyyy-MM-dd HH:mm:ss.SSS", platform::Locale::current().timeZoneIdentifier(),
               "en_US_POSIX") {}

  // Appends the date of `millis` to `out`.
  void appendTo(std::string& out, int64_t millis) {
    // Division and remainder round toward zero, so a time before the epoch would give a negative
    // fraction; the full formatter handles it.
    if (millis < 0) {
      out += format.stringFromDate(millis);
      return;
    }
    const int64_t wholeSecond = millis / 1000;
    if (wholeSecond != second) {
      std::string text = format.stringFromDate(wholeSecond * 1000);
      // The prefix can be reused only if the text ends in the three plain zeros that are cut off.
      // Otherwise the date is formatted in full and nothing is cached.
      if (text.size() < 3 || text.compare(text.size() - 3, 3, "000") != 0) {
        out += format.stringFromDate(millis);
        return;
      }
      prefix = text.substr(0, text.size() - 3);
      second = wholeSecond;
    }
    // For 1,234,567 ms the second is 1234 and the fraction 567, appended as the digits 5, 6 and 7.
    // Leading zeros are kept, so 7 becomes 007.
    const int fraction = static_cast<int>(millis % 1000);
    out += prefix;
    out.push_back(static_cast<char>('0' + fraction / 100));
    out.push_back(static_cast<char>('0' + fraction / 10 % 10));
    out.push_back(static_cast<char>('0' + fraction % 10));
  }
};

KVLogUtils::KVLogUtils(Key)
    : logQueue_(dispatch::Queue::serial(kQueueLabel)),
      dateFormatter_(std::make_unique<LineDate>()) {
  // A default record is installed at once, so lines can be logged before initWithConfig is called.
  install(KVLogConfig::defaultConfig());
}

KVLogUtils::~KVLogUtils() {
  // The timer is stopped before the file is closed, so that it starts no further clean-up.
  cleanDispatchTimer_.cancel();
  std::lock_guard lock(fileMutex_);
  if (fileHandle_) std::fclose(fileHandle_);
  fileHandle_ = nullptr;
}

KVLogUtils& KVLogUtils::sharedInstance() { return ref(); }

// MARK: Settings

void KVLogUtils::install(std::shared_ptr<KVLogConfig> config) {
  std::lock_guard lock(configMutex_);
  // Installing the live record again must not retire it.
  if (installed_ == config) return;
  // A thread that loaded the old pointer may still read it.
  if (installed_) retired_.push_back(installed_);
  installed_ = std::move(config);
  // The raw pointer is published last, when installed_ already keeps the record alive.
  config_.store(installed_.get(), std::memory_order_release);
}

void KVLogUtils::initWithConfig(std::shared_ptr<KVLogConfig> config) {
  KVLogUtils::ref().install(config ? std::move(config) : KVLogConfig::defaultConfig());
  // Logged after the install, so the new record's level decides. With releaseConfig the minimum is
  // 3 and this line, at 2, is dropped.
  info(KVLogTagSDKInit, "日志系统初始化完成（文件写入已禁用）");
}

std::shared_ptr<KVLogConfig> KVLogUtils::currentConfig() {
  auto& self = KVLogUtils::ref();
  std::lock_guard lock(self.configMutex_);
  return self.installed_;
}

void KVLogUtils::setLogLevel(KVLogLevel level) { KVLogUtils::ref().config().setLevel(level); }

KVLogLevel KVLogUtils::currentLogLevel() { return minimumLevel(); }

void KVLogUtils::enableLog(bool enable) {
  // The former level is not remembered. Off sets 5, which is above the named line levels; on sets
  // a level that depends on the environment.
  KVLogLevel level = KVLogLevelNone;
  if (enable) level = isDebugEnvironment() ? KVLogLevelVerbose : KVLogLevelInfo;
  setLogLevel(level);
}

void KVLogUtils::setLogUploadURL(const std::optional<std::string>& url) {
  KVLogUtils::ref().config().setUploadURL(url);
}

// MARK: Logging

void KVLogUtils::logWithLevel(KVLogLevel level, KVLogTag tag, std::string message) {
  auto& self = KVLogUtils::ref();
  // The level is checked here and not again on the queue, so raising it later does not remove
  // lines already queued.
  if (level < self.config().level()) return;
  self.enqueue(Pending{level, tag, std::move(message), {}, nullptr});
}

// Keeps the format and its arguments, so that rendering happens on the log queue and only if the
// text is shown. With textless set, process leaves the text empty.
void KVLogUtils::logDeferred(KVLogLevel level, KVLogTag tag, DeferredFormat message,
                             bool textless) {
  auto& self = KVLogUtils::ref();
  if (level < self.config().level()) return;
  self.enqueue(Pending{level, tag, {}, std::move(message), nullptr, textless});
}

bool KVLogUtils::textIsShown(KVLogLevel level) const {
  // One atomic load instead of the monitor's mutex. The answer holds for this moment only; process
  // looks at the sinks again.
  if (monitorSet_.load(std::memory_order_acquire)) return true;
  const KVLogConfig& settings = config();
  return settings.enableConsoleLog() &&
         platform::SystemLog::showsText(osLogTypeForLevel(level), settings.enableSensitiveFilter());
}

// A reused buffer keeps its capacity and so saves an allocation. When there is none to spare, an
// empty string does the same work.
std::string KVLogUtils::takeBuffer() {
  std::lock_guard lock(buffersMutex_);
  if (spareBuffers_.empty()) return {};
  std::string buffer = std::move(spareBuffers_.back());
  spareBuffers_.pop_back();
  return buffer;
}

void KVLogUtils::returnBuffers(std::vector<std::string>& buffers) {
  constexpr size_t kMaxSpareBuffers = 64;
  constexpr size_t kMaxSpareBytes = 64 * 1024;  // an odd huge line's buffer is not kept
  std::lock_guard lock(buffersMutex_);
  for (std::string& buffer : buffers) {
    // Together with the size limit this caps the spare memory at 64 * 64 KiB, or 4 MiB.
    if (spareBuffers_.size() >= kMaxSpareBuffers) break;
    if (buffer.capacity() <= kMaxSpareBytes) spareBuffers_.push_back(std::move(buffer));
  }
  buffers.clear();
}

void KVLogUtils::enqueue(Pending work) {
  // Read now, because work is moved into the queue before the kind of post is chosen.
  const bool isStep = static_cast<bool>(work.step);
  bool post = false;
  Pending dropped;  // destroyed outside the lock
  {
    std::lock_guard lock(pendingMutex_);
    // Only lines are bounded. A step is pushed even when the queue is full, and if nothing but
    // steps is waiting, no entry is dropped.
    if (!work.step && pending_.size() >= kMaxPendingLines) {
      // The oldest line makes room; steps (the clean-up, a message still to build) stay.
      platform::Fifo<Pending> steps;
      while (!pending_.empty() && pending_.front().step) steps.push(pending_.pop());
      // With S1, S2, L1, L2 waiting, the loop stops at L1, which is dropped. The steps are then
      // put back in front of L2.
      if (!pending_.empty()) {
        dropped = pending_.pop();
        // This count is reset by each drain and feeds its notice; the total below keeps growing
        // and is what droppedLineCount reports.
        ++droppedSinceDrain_;
        droppedTotal_.fetch_add(1, std::memory_order_relaxed);
      }
      pending_.prepend(std::move(steps));
    }
    pending_.push(std::move(work));
    // One posted drain serves every entry pushed before it runs. The drain clears the flag under
    // the same lock with which it takes the batch, so a later entry finds it false and posts
    // again; none is left waiting.
    post = !drainPosted_;
    drainPosted_ = true;
  }
  if (post) {
    // The weak reference lets a drain that is still queued end quietly when the logger is gone.
    auto drainTask = [weak = weak_from_this()] {
      if (auto strong = weak.lock()) strong->drain();
    };
    // Nobody waits for a line: a burst of them from a task is drained once the task's batch is
    // over, without waking a worker for each. A step may have a waiter.
    if (isStep) {
      logQueue_.async(std::move(drainTask));
    } else {
      logQueue_.asyncLazily(std::move(drainTask));
    }
  }
}

void KVLogUtils::drain() {
  platform::Fifo<Pending> batch;
  uint64_t dropped = 0;
  {
    std::lock_guard lock(pendingMutex_);
    // The batch is moved out under the lock and worked on without it, so callers can go on
    // logging, and a step may log without a deadlock.
    pending_.takeAll(batch);
    dropped = std::exchange(droppedSinceDrain_, 0);
    drainPosted_ = false;
  }
  std::vector<std::string> forMonitor;
  // The notice goes straight to process, so neither the minimum level nor the queue limit can
  // suppress it.
  if (dropped > 0) {
    // Where the dropped lines would have been: before the ones that made it.
    Pending notice{KVLogLevelWarning,
                   KVLogTagGeneral,
                   orvane::format("[KVLogUtils] The log queue fell behind: %llu oldest lines "
                                  "were dropped",
                                  dropped),
                   {},
                   nullptr};
    if (auto line = process(notice)) forMonitor.push_back(std::move(*line));
  }
  std::vector<std::string> buffers;
  for (; !batch.empty(); batch.dropFront()) {
    Pending& work = batch.front();
    if (work.step) {
      // A step runs in its place among the lines. What it logs itself goes to pending_ and is
      // written by a later drain.
      work.step();
      continue;
    }
    if (auto line = process(work)) forMonitor.push_back(std::move(*line));
    // The buffer is taken back only now, as process may have rendered from it just before.
    if (!work.deferred.empty()) buffers.push_back(work.deferred.release());
  }
  returnBuffers(buffers);
  {
    // The blocks go back for the next lines.
    std::lock_guard lock(pendingMutex_);
    batch.giveSpares(pending_);
  }
  if (!forMonitor.empty()) {
    // Read again on the main queue: a monitor removed in between receives nothing.
    dispatch::mainQueue().async([weak = weak_from_this(), lines = std::move(forMonitor)] {
      if (auto strong = weak.lock()) strong->deliverToMonitor(lines);
    });
  }
}

// Writes one entry to the sinks that are on, and returns the text only when a monitor should get
// it. The settings are read at this point, so a sink switched off after the call was made gets
// nothing.
std::optional<std::string> KVLogUtils::process(Pending& work) {
  const KVLogLevel level = work.level;
  KVLogConfig& settings = config();
  const bool filterOn = settings.enableSensitiveFilter();
  const platform::LogType type = osLogTypeForLevel(level);
  const bool console = settings.enableConsoleLog() && platform::SystemLog::isTypeEnabled(type);
  const bool monitor = hasMonitor();

  // Built only when someone sees it: the monitor, or a system log that shows the text (the
  // host's shows a private entry as "<private>"). The file sink writes nothing in this system.
  std::string line;
  if (work.textless) {
    // Nobody was to see it when it was logged.
  } else if (monitor || (console && platform::SystemLog::showsText(type, filterOn))) {
    std::string message = work.deferred.empty() ? std::move(work.message) : work.deferred.render();
    if (filterOn) message = filterSensitiveInfo(message);
    line = formatLogMessage(level, work.tag, message);
  }

  // The entry is written even when its text was not built; the system log then gets an empty text
  // with the right type.
  if (console) platform::SystemLog::write(kSubsystem, kCategory, type, filterOn, line);
  if (settings.enableFileLog()) {
    writeToFile(line);
    if (level >= KVLogLevelError) {
      std::lock_guard lock(fileMutex_);
      if (fileHandle_) std::fflush(fileHandle_);
    }
  }
  // A textless line has nothing to give to a monitor, not even to one added after the line was
  // logged.
  if (!monitor || work.textless) return std::nullopt;
  return line;
}

uint64_t KVLogUtils::droppedLineCount() {
  return KVLogUtils::ref().droppedTotal_.load(std::memory_order_relaxed);
}

void KVLogUtils::logAdEvent(const std::string& event, const std::string& adUnitId,
                            const Json& params) {
  std::string message = orvane::format("[AdEvent] %@ - %@", event, adUnitId);
  // Params that are empty or not an object are left out. Event "show" on unit "u1" with {"n":1}
  // gives [AdEvent] show - u1 - {"n":1}.
  if (params.is_object() && !params.empty()) {
    message += orvane::format(" - %@", dictionaryToJSONString(params));
  }
  logWithLevel(KVLogLevelInfo, KVLogTagAdRequest, std::move(message));
}

void KVLogUtils::logNetworkRequest(const std::string& url, const std::string& method,
                                   int64_t statusCode, double duration) {
  // Any status outside 200 to 299 is a warning, so 304 and 0 are too. With a minimum of Warning
  // only those requests are logged.
  KVLogLevel level = statusCode >= 200 && statusCode <= 299 ? KVLogLevelInfo : KVLogLevelWarning;
  // The duration comes in seconds and is printed in whole milliseconds: 0.25 becomes 250ms.
  logWithLevel(
      level, KVLogTagNetwork,
      orvane::format("[Network] %@ %@ - %ld - %.0fms", method, url, statusCode, duration * 1000));
}

void KVLogUtils::logPerformance(const std::string& metric, double value, const std::string& unit) {
  logWithLevel(KVLogLevelInfo, KVLogTagPerformance,
               orvane::format("[Performance] %@: %.2f %@", metric, value, unit));
}

// The action and params are copied into a step, so the caller may change them at once and does not
// pay for the JSON. The level is checked when the step logs the finished line, which then waits
// for a drain of its own. The level and tag of a step are unused.
void KVLogUtils::logUserAction(const std::string& action, const Json& params) {
  // The message is built on the log queue.
  KVLogUtils::ref().enqueue(
      Pending{0, 0, {}, {}, [action, params] {
                std::string message = orvane::format("[UserAction] %@", action);
                if (params.is_object() && !params.empty()) {
                  message += orvane::format(" - %@", dictionaryToJSONString(params));
                }
                logWithLevel(KVLogLevelInfo, KVLogTagGeneral, std::move(message));
              }});
}

void KVLogUtils::logAdLoadPerformance(const std::string& adType,
                                      const std::string& mediationPlatform, double loadTime,
                                      bool success) {
  info(KVLogTagPerformance, "Ad Load Performance - Type:%@ Platform:%@ Time:%.3fs Success:%@",
       adType, mediationPlatform, loadTime, success ? "YES" : "NO");
}

void KVLogUtils::logBiddingResult(const std::string& winnerPlatform, double winnerECPM,
                                  const std::string& loserPlatform, double loserECPM,
                                  const std::string& adUnitId) {
  info(KVLogTagBidding, "Bidding Result - Winner:%@(%.2f) Loser:%@(%.2f) AdUnit:%@", winnerPlatform,
       winnerECPM, loserPlatform, loserECPM, adUnitId);
}

void KVLogUtils::logMediationSwitch(const std::string& fromPlatform, const std::string& toPlatform,
                                    const std::string& reason, const std::string& adUnitId) {
  // Logged as a warning, so it passes the level of releaseConfig, which drops the bidding and load
  // lines at info.
  warning(KVLogTagWaterfall, "Mediation Switch - From:%@ To:%@ Reason:%@ AdUnit:%@", fromPlatform,
          toPlatform, reason, adUnitId);
}

std::string KVLogUtils::dictionaryToJSONString(const Json& dictionary) {
  try {
    // Compact output. Invalid UTF-8 is replaced rather than thrown on, and any other failure ends
    // in an empty object, so logging does not throw because of bad params.
    return dictionary.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (...) {
    return "{}";
  }
}

// MARK: Formatting pieces

std::string KVLogUtils::stringForLevel(KVLogLevel level) { return levelName(level); }

std::string KVLogUtils::stringForTag(KVLogTag tag) { return tagName(tag); }

// Gives date, level, thread label, tag and message, as in "... INFO [Background] [GENERAL] text".
std::string KVLogUtils::formatLogMessage(KVLogLevel level, KVLogTag tag,
                                         const std::string& message) {
  // "%@ %@ %@ [%@] %@", put together in one string: this runs for every line.
  constexpr size_t kPrefixRoom = 96;  // date, level, thread label and tag, as a rule
  std::string line;
  line.reserve(kPrefixRoom + message.size());
  const int64_t now = platform::Clock::nowMillis();
  auto& self = KVLogUtils::ref();
  // LineDate changes its cached second without a lock, so it may be used only where the serial
  // queue rules out a second user.
  if (dispatch::detail::holds(*self.logQueue_.state())) {
    self.dateFormatter_->appendTo(line, now);
  } else {
    // The shared formatter belongs to the log queue; elsewhere a fresh one does the same.
    LineDate().appendTo(line, now);
  }
  line += ' ';
  line += levelName(level);
  line += ' ';
  // The label tells where the line is formatted. For a queued line that is the log queue's thread,
  // not the thread that logged it.
  if (dispatch::isMainThread()) {
    line += "[Main]";
  } else {
    const std::string name = dispatch::currentThreadName();
    line += '[';
    line += name.empty() ? std::string_view("Background") : std::string_view(name);
    line += ']';
  }
  line += " [";
  line += tagName(tag);
  line += "] ";
  line += message;
  return line;
}

std::string KVLogUtils::filterSensitiveInfo(const std::string& message) {
  if (!KVLogUtils::ref().config().enableSensitiveFilter()) return message;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(message);
  for (const Rule& rule : sensitiveRules()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(text, status));
    // A rule that fails is skipped, and the text stays as the earlier rules left it.
    if (U_FAILURE(status) || !matcher) continue;
    icu::UnicodeString replaced = matcher->replaceAll(rule.replacement, status);
    matcher.reset();  // it refers to `text`
    if (U_SUCCESS(status)) text = replaced;
  }
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Info and warning share the default type, and so do levels outside the named ones.
platform::LogType KVLogUtils::osLogTypeForLevel(KVLogLevel level) {
  switch (level) {
    case KVLogLevelVerbose:
    case KVLogLevelDebug:
      return platform::LogType::Debug;
    case KVLogLevelError:
      return platform::LogType::Error;
    default:
      return platform::LogType::Default;
  }
}

std::string KVLogUtils::urlForLogging(const platform::URL& url) {
  // Keeps the scheme and host and leaves out the path and query, which may identify a user.
  // Without a host only the scheme and a colon remain.
  if (!url.host()) return url.scheme() + ":";
  return url.scheme() + "://" + *url.host();
}

std::string KVLogUtils::tokenFingerprintForLogging(const std::optional<std::string>& token) {
  // A missing or empty token gives "none"; one of white space alone gives "empty" further down.
  if (!token || token->empty()) return "none";
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(*token);
  int32_t start = 0;
  int32_t end = text.length();
  // Both loops move by whole code points, so a surrogate pair is never split.
  while (start < end && isWhiteSpaceOrNewline(text.char32At(start))) {
    start = text.moveIndex32(start, 1);
  }
  while (end > start && isWhiteSpaceOrNewline(text.char32At(end - 1))) {
    end = text.moveIndex32(end, -1);
  }
  if (start >= end) return "empty";
  icu::UnicodeString trimmed = text.tempSubStringBetween(start, end);
  // Lengths in UTF-16 units, as the original counts them.
  uint64_t length = static_cast<uint64_t>(trimmed.length());
  std::string prefix;
  std::string suffix;
  // Ten units are shown at most, so a token of 16 or more keeps at least six hidden.
  // "abcdefghij0123456789" gives len=20,prefix=abcdef,suffix=6789; a token of 15 units shows its
  // length alone.
  if (length >= 16) {
    trimmed.tempSubString(0, 6).toUTF8String(prefix);
    trimmed.tempSubString(trimmed.length() - 4).toUTF8String(suffix);
  }
  return orvane::format("len=%lu,prefix=%@,suffix=%@", length, prefix, suffix);
}

// MARK: Line monitor

void KVLogUtils::addLogMonitor(LogMonitor monitor) {
  auto& self = KVLogUtils::ref();
  // An empty function is stored as null, which has the same effect as removing the monitor.
  auto stored = monitor ? std::make_shared<const LogMonitor>(std::move(monitor)) : nullptr;
  std::lock_guard lock(self.monitorMutex_);
  self.logMonitorCallback_ = std::move(stored);
  // Set under the lock together with the callback, so that the flag read without the lock in
  // textIsShown follows it.
  self.monitorSet_ = self.logMonitorCallback_ != nullptr;
}

void KVLogUtils::removeLogMonitor() {
  auto& self = KVLogUtils::ref();
  std::lock_guard lock(self.monitorMutex_);
  self.logMonitorCallback_.reset();
  self.monitorSet_ = false;
}

bool KVLogUtils::hasMonitor() const {
  std::lock_guard lock(monitorMutex_);
  return logMonitorCallback_ != nullptr;
}

void KVLogUtils::deliverToMonitor(const std::vector<std::string>& lines) const {
  for (const std::string& line : lines) {
    // Read again for each line, so a monitor removed halfway gets no more of the batch. The shared
    // pointer keeps the callback alive while it runs, even if it removes itself.
    std::shared_ptr<const LogMonitor> monitor;
    {
      std::lock_guard lock(monitorMutex_);
      monitor = logMonitorCallback_;
    }
    // Called outside the lock, so that the monitor may log or remove itself.
    if (monitor) (*monitor)(line);
  }
}

// MARK: Log files

std::optional<std::string> KVLogUtils::currentLogFilePath() {
  auto& self = KVLogUtils::ref();
  std::lock_guard lock(self.fileMutex_);
  return self.currentLogFilePath_;
}

std::vector<std::string> KVLogUtils::allLogFilePaths() {
  std::vector<std::string> paths;
  auto directory = KVLogUtils::ref().config().logDirectory();
  if (!directory || directory->empty()) return paths;
  // The error code forms do not throw. A missing folder gives an empty list, and an error on the
  // way gives the paths found so far.
  std::error_code ec;
  fs::directory_iterator it(*directory, ec);
  if (ec) return paths;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name.starts_with("kvlog_") && name.ends_with(".log")) {
      // Built from the setting and the name just as setupCurrentLogFile does it, because the
      // clean-up finds the current file by comparing the strings.
      paths.push_back((fs::path(*directory) / name).string());
    }
  }
  return paths;
}

uint64_t KVLogUtils::totalLogFileSize() {
  uint64_t total = 0;
  for (const auto& path : allLogFilePaths()) {
    std::error_code ec;
    uint64_t size = fs::file_size(path, ec);
    // On an error file_size returns the largest value, which must not enter the sum; a file
    // deleted since the listing is skipped.
    if (!ec) total += size;
  }
  return total;
}

void KVLogUtils::cleanLogFiles() { KVLogUtils::ref().triggerLogCleanup(); }

std::optional<std::string> KVLogUtils::getLogFileContent(const std::string& path) {
  return platform::Files::readFile(path);
}

std::optional<std::string> KVLogUtils::compressLogFiles(const Json& /*ignored*/) {
  return std::nullopt;
}

void KVLogUtils::triggerLogCleanup() {
  // Queued as a step, so a full queue cannot drop it and the caller does not wait for the file
  // work.
  enqueue(Pending{0, 0, {}, {}, [weak = weak_from_this()] {
                    if (auto strong = weak.lock()) strong->performLogFileCleanup();
                  }});
}

void KVLogUtils::setupCurrentLogFile() {
  auto directory = config().logDirectory();
  if (!directory) return;
  std::string name = "kvlog_" +
                     platform::DateFormat::format(platform::Clock::nowMillis(), "yyyyMMdd_HHmmss") +
                     ".log";
  std::string path = (fs::path(*directory) / name).string();
  // Path and handle change under one lock, so a reader of the path never sees a change half done.
  // If the file cannot be opened the handle is null, which its users check.
  std::lock_guard lock(fileMutex_);
  if (fileHandle_) std::fclose(fileHandle_);
  currentLogFilePath_ = path;
  // Appending creates the file when it is missing and writes at its end; the folder must exist.
  fileHandle_ = std::fopen(path.c_str(), "ab");
}

// Works in two parts: first the current file is rotated if it is too old or too far down the list,
// then the surplus files are removed. It runs on the log queue, both as a step and from the timer,
// so two clean-ups do not overlap.
void KVLogUtils::performLogFileCleanup() {
  std::vector<std::string> files = allLogFilePaths();
  if (files.empty()) return;
  KVLogConfig& settings = config();
  // In doubles, so that no setting can overflow; a NaN age makes nothing old.
  double cutoff = static_cast<double>(platform::Clock::nowMillis()) - settings.maxFileAge() * 1000;
  uint64_t maxCount = settings.maxFileCount();
  // A file exactly at the cutoff stays. With the default age of 604800 s the cutoff lies
  // 604,800,000 ms before now.
  auto isOld = [cutoff](const std::optional<int64_t>& date) {
    return date && static_cast<double>(*date) < cutoff;
  };

  struct Entry {
    std::string path;
    std::optional<int64_t> date;
  };
  std::vector<Entry> sorted;
  sorted.reserve(files.size());
  // The dates are read once before sorting, as a file written to during the sort would make the
  // comparison inconsistent.
  for (auto& path : files) sorted.push_back(Entry{path, modificationMillis(path)});
  // Newest first; files without a date last.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    // A dated file goes before an undated one. Two undated files count as equal, and the stable
    // sort keeps them as listed.
    if (!a.date || !b.date) return a.date.has_value() && !b.date.has_value();
    return *a.date > *b.date;
  });

  std::optional<std::string> current = currentLogFilePath();
  std::error_code ec;
  if (current && fs::exists(*current, ec)) {
    auto date = modificationMillis(*current);
    auto it = std::find_if(sorted.begin(), sorted.end(),
                           [&](const Entry& e) { return e.path == *current; });
    // The index is the number of files sorted ahead, so index 2 with a limit of 2 is too many. A
    // limit of 0 is left out, or each clean-up would rotate the current file.
    bool tooMany = it != sorted.end() && maxCount != 0 &&
                   static_cast<uint64_t>(it - sorted.begin()) >= maxCount;
    if (isOld(date) || tooMany) {
      // Rotation has to come before the removal loop, which skips the current file; under its new
      // status the old one can be removed there.
      setupCurrentLogFile();  // closes the old handle
      current = currentLogFilePath();
    }
  }

  // The current file takes one place. With a limit of 10, nine others may stay.
  uint64_t kept = current ? 1 : 0;
  for (const Entry& entry : sorted) {
    if (current && entry.path == *current) continue;
    // The list is newest first, so the places go to the newest files, and once they are used up
    // the rest is removed.
    if (isOld(entry.date) || kept >= maxCount) {
      fs::remove(entry.path, ec);  // a failed removal is ignored
      info(KVLogTagGeneral, "清理日志文件：%@", fs::path(entry.path).filename().string());
    } else {
      ++kept;
    }
  }
}

void KVLogUtils::startAutoCleanTimer() {
  // The old timer is cancelled before the interval is checked, so a restart leaves one timer at
  // most, and an unusable interval leaves none.
  cleanDispatchTimer_.cancel();
  cleanDispatchTimer_ = dispatch::Timer();
  auto interval = timerInterval(config().autoCleanInterval());
  if (!interval) return;  // a zero, negative or non-finite period would spin
  // The timer fires on the log queue itself, so it can call the clean-up directly instead of
  // queuing a step.
  cleanDispatchTimer_ = dispatch::Timer::repeating(
      logQueue_, *interval,
      [weak = weak_from_this()] {
        if (auto strong = weak.lock()) strong->performLogFileCleanup();
      },
      std::chrono::milliseconds(100));
}

// MARK: Upload

void KVLogUtils::uploadLogFilesWithCompletion(UploadCompletion completion) {
  if (!completion) return;
  KVLogConfig& settings = KVLogUtils::ref().config();
  // This refusal is reported on the caller's thread before the call returns, while the other one
  // comes later from a global queue. A completion must cope with both.
  if (!settings.enableUpload() || !settings.uploadURL()) {
    completion(false,
               Error::withDescription(kErrorDomain, kUploadDisabledCode, kUploadDisabledMessage));
    return;
  }
  // Nothing is ever sent, so no caller may be told that logs went out.
  dispatch::globalQueue(dispatch::Priority::Low).async([completion = std::move(completion)] {
    completion(false, Error::withDescription(kErrorDomain, kUploadUnsupportedCode,
                                             kUploadUnsupportedMessage));
  });
}

// Here both refusals are reported before the call returns.
void KVLogUtils::uploadLogFiles(const Json& /*ignored*/, const UploadCompletion& completion) {
  if (!completion) return;
  KVLogConfig& settings = KVLogUtils::ref().config();
  if (!settings.enableUpload() || !settings.uploadURL()) {
    completion(false,
               Error::withDescription(kErrorDomain, kUploadDisabledCode, kUploadDisabledMessage));
    return;
  }
  completion(false, Error::withDescription(kErrorDomain, kUploadUnsupportedCode,
                                           kUploadUnsupportedMessage));
}

// MARK: Kept for callers

void KVLogUtils::searchLogs(const std::string& /*keyword*/, KVLogTag /*tag*/,
                            const LogsCompletion& completion) {
  // The completion gets an empty array at once, on the caller's thread.
  if (completion) completion(Json::array());
}

void KVLogUtils::getLogsWithTag(KVLogTag /*tag*/, const LogsCompletion& completion) {
  if (completion) completion(Json::array());
}

void KVLogUtils::flushForTesting() {
  // A step that builds a line queues it again, so run twice.
  for (int round = 0; round < 2; ++round) KVLogUtils::ref().logQueue_.sync([] {});
}

}  // namespace orvane
