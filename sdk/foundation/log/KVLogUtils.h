#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DeferredFormat.h"
#include "platform/base/Error.h"
#include "platform/base/Fifo.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/base/format.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Timer.h"
#include "platform/system/SystemLog.h"
#include "platform/system/URL.h"
#include "sdk/foundation/log/KVLogConfig.h"
#include "sdk/foundation/log/KVLogTypes.h"

#ifndef ORVANE_LOG_DEBUG_ENVIRONMENT
#define ORVANE_LOG_DEBUG_ENVIRONMENT 0
#endif

namespace orvane {

// The SDK's one logger. Every operation is a class operation over one shared instance. A call
// below the minimum level costs one level test; an accepted call queues its message for the
// serial "com.orvane.log" queue, which filters, formats and writes the line to the system log
// and hands it to the line monitor on the main queue, in the order the calls were made.
//
// A formatted call builds no message on the caller's thread. When a sink would show the text
// (the line monitor, or a system log that shows it: a capture, or public entries), the caller
// takes the arguments (DeferredFormat: a flat copy, a fraction of formatting them) and the log
// queue builds the message; otherwise the line goes without text (the host's system log shows a
// private entry as "<private>" whatever it holds). A monitor that appears between such a call and
// the queue's turn does not receive that line, as if it had appeared a moment later (a capture
// gets the entry without its text). Lines wait for the queue in a buffer of kMaxPendingLines: when
// it is full the oldest line makes room, and the queue writes one notice saying how many went.
class KVLogUtils : public std::enable_shared_from_this<KVLogUtils>,
                   public platform::SharedInstance<KVLogUtils> {
 public:
  using LogMonitor = std::function<void(const std::string& line)>;
  using UploadCompletion = std::function<void(bool success, const std::optional<Error>& error)>;
  using LogsCompletion = std::function<void(const Json& logs)>;

  ~KVLogUtils();
  KVLogUtils(const KVLogUtils&) = delete;
  KVLogUtils& operator=(const KVLogUtils&) = delete;

  explicit KVLogUtils(Key);
  static KVLogUtils& sharedInstance();

  // Settings.
  // Installs `config` as the live settings (none: a fresh defaultConfig), then logs the start-up
  // line at INFO.
  static void initWithConfig(std::shared_ptr<KVLogConfig> config);
  // The live settings: changes to the returned record take effect.
  static std::shared_ptr<KVLogConfig> currentConfig();
  static void setLogLevel(KVLogLevel level);  // not clamped
  static KVLogLevel currentLogLevel();
  static void enableLog(bool enable);  // INFO (VERBOSE in a debug build), or off
  static constexpr bool isDebugEnvironment() { return ORVANE_LOG_DEBUG_ENVIRONMENT != 0; }
  static void setLogUploadURL(const std::optional<std::string>& url);

  // Logging.
  static void logWithLevel(KVLogLevel level, KVLogTag tag,
                           std::string message);  // logWithLevel:tag:message:

  // Whether a line of `level` would be taken now (the entry points below ask it first): for
  // callers whose arguments cost something to build. Debug and verbose lines exist only in a
  // debug build.
  static bool wouldLog(KVLogLevel level) {
    if (level <= KVLogLevelDebug && !isDebugEnvironment()) return false;
    return minimumLevel() <= level;
  }

  // The formatted entry points test the level before the arguments are taken.
  template <class... Args>
  static void verbose(KVLogTag tag, const char* format, const Args&... args) {
    if (wouldLog(KVLogLevelVerbose)) {
      logFormatted(KVLogLevelVerbose, tag, format, args...);
    }
  }
  template <class... Args>
  static void debug(KVLogTag tag, const char* format, const Args&... args) {
    if (wouldLog(KVLogLevelDebug)) {
      logFormatted(KVLogLevelDebug, tag, format, args...);
    }
  }
  template <class... Args>
  static void info(KVLogTag tag, const char* format, const Args&... args) {
    if (wouldLog(KVLogLevelInfo)) {
      logFormatted(KVLogLevelInfo, tag, format, args...);
    }
  }
  template <class... Args>
  static void warning(KVLogTag tag, const char* format, const Args&... args) {
    if (wouldLog(KVLogLevelWarning)) {
      logFormatted(KVLogLevelWarning, tag, format, args...);
    }
  }
  template <class... Args>
  static void error(KVLogTag tag, const char* format, const Args&... args) {
    if (wouldLog(KVLogLevelError)) {
      logFormatted(KVLogLevelError, tag, format, args...);
    }
  }

  // Lines waiting for the log queue at most; see the class comment.
  static constexpr size_t kMaxPendingLines = 10000;

  // Structured entry points.
  static void logAdEvent(const std::string& event, const std::string& adUnitId,
                         const Json& params);  // logAdEvent:adUnitId:params:
  static void logNetworkRequest(const std::string& url, const std::string& method,
                                int64_t statusCode,
                                double duration);  // logNetworkRequest:method:statusCode:duration:
  static void logPerformance(const std::string& metric, double value,
                             const std::string& unit);  // logPerformance:value:unit:
  static void logUserAction(const std::string& action,
                            const Json& params);  // logUserAction:params:
  // logAdLoadPerformance:mediationPlatform:loadTime:success:
  static void logAdLoadPerformance(const std::string& adType, const std::string& mediationPlatform,
                                   double loadTime, bool success);
  // logBiddingResult:winnerECPM:loserPlatform:loserECPM:adUnitId:
  static void logBiddingResult(const std::string& winnerPlatform, double winnerECPM,
                               const std::string& loserPlatform, double loserECPM,
                               const std::string& adUnitId);
  // logMediationSwitch:toPlatform:reason:adUnitId:
  static void logMediationSwitch(const std::string& fromPlatform, const std::string& toPlatform,
                                 const std::string& reason, const std::string& adUnitId);

  // Compact JSON; "{}" when the value cannot be written.
  static std::string dictionaryToJSONString(const Json& dictionary);

  // Formatting pieces of the queue step.
  static std::string stringForLevel(KVLogLevel level);
  static std::string stringForTag(KVLogTag tag);
  // "<date> <level> <thread label> [<tag>] <message>", labelled with the calling thread.
  static std::string formatLogMessage(KVLogLevel level, KVLogTag tag,
                                      const std::string& message);  // formatLogMessage:tag:message:
  static std::string filterSensitiveInfo(const std::string& message);
  static platform::LogType osLogTypeForLevel(KVLogLevel level);

  // Token fingerprint, the one form in which a token may appear in a log line: "none" without a
  // token, "empty" for a blank one, else "len=<n>,prefix=<6>,suffix=<4>" of the trimmed token.
  // Prefix and suffix stay empty for a token shorter than 16 characters, so that no short token
  // is shown whole.
  static std::string tokenFingerprintForLogging(const std::optional<std::string>& token);
  // An opened URL as it may be logged: scheme and host only ("fb123://authorize"; "mailto:" without
  // a host). Return URLs carry tokens in their query and fragment.
  static std::string urlForLogging(const platform::URL& url);

  // Line monitor: at most one, called on the main queue with each finished line.
  static void addLogMonitor(LogMonitor monitor);
  static void removeLogMonitor();

  // Log files under the settings' logDirectory ("kvlog_*.log").
  static std::optional<std::string> currentLogFilePath();
  static std::vector<std::string> allLogFilePaths();
  static uint64_t totalLogFileSize();
  static void cleanLogFiles();  // queues the clean-up and returns
  static std::optional<std::string> getLogFileContent(const std::string& path);
  static std::optional<std::string> compressLogFiles(const Json& ignored);  // always none

  // Upload is not supported: both report failure in the "KVLogError" domain (1001 switched off or
  // without URL, 1002 otherwise).
  static void uploadLogFilesWithCompletion(UploadCompletion completion);
  static void uploadLogFiles(const Json& ignored,
                             const UploadCompletion& completion);  // uploadLogFiles:completion:

  // Kept for callers; they do nothing.
  static void enableRealtimeLogPopup() {}
  static void disableRealtimeLogPopup() {}
  static void showLogViewer() {}
  static void hideLogViewer() {}
  static void searchLogs(const std::string& keyword, KVLogTag tag,
                         const LogsCompletion& completion);  // searchLogs:tag:completion:
  static void getLogsWithTag(KVLogTag tag,
                             const LogsCompletion& completion);  // getLogsWithTag:completion:

  // Instance steps. The file steps run on the log queue (the clean-up and the timer run them
  // there); tests may call them directly under the virtual scheduler.
  void setupCurrentLogFile();
  void startAutoCleanTimer();
  void triggerLogCleanup();
  void performLogFileCleanup();
  void writeToFile(const std::string& /*line*/) {}

  const platform::dispatch::Queue& logQueue() const { return logQueue_; }
  // Lines dropped from the full buffer since the process started.
  static uint64_t droppedLineCount();
  // Returns once every line queued before the call is finished (benchmarks, threaded tests).
  static void flushForTesting();

 private:
  struct LineDate;

  static KVLogLevel minimumLevel() {
    return KVLogUtils::ref().config_.load(std::memory_order_acquire)->level();
  }
  KVLogConfig& config() const { return *config_.load(std::memory_order_acquire); }
  void install(std::shared_ptr<KVLogConfig> config);
  // Work for the log queue: a line (its message, or the format and arguments to build it from),
  // or another step of the logger.
  struct Pending {
    KVLogLevel level = 0;
    KVLogTag tag = 0;
    std::string message;
    DeferredFormat deferred;
    platform::dispatch::Task step;
    bool textless = false;  // taken while no sink showed text: written without it, monitor skipped
  };
  // logWithLevel for a message not built yet: its arguments are taken into a buffer that an
  // earlier line has handed back, so a burst of lines allocates nothing once warmed up.
  template <class... Args>
  static void logFormatted(KVLogLevel level, KVLogTag tag, const char* format,
                           const Args&... args) {
    auto& self = KVLogUtils::ref();
    if (!self.textIsShown(level)) {
      logDeferred(level, tag, DeferredFormat(), /*textless=*/true);
      return;
    }
    logDeferred(level, tag, DeferredFormat::captureInto(self.takeBuffer(), format, args...));
  }
  static void logDeferred(KVLogLevel level, KVLogTag tag, DeferredFormat message,
                          bool textless = false);
  // Whether anyone would see the text of a line of this level now.
  bool textIsShown(KVLogLevel level) const;
  std::string takeBuffer();
  void returnBuffers(std::vector<std::string>& buffers);
  void enqueue(Pending work);
  void drain();
  // The finished line when a monitor is set, for the main queue.
  std::optional<std::string> process(Pending& line);
  bool hasMonitor() const;
  void deliverToMonitor(const std::vector<std::string>& lines) const;

  platform::dispatch::Queue logQueue_;
  std::unique_ptr<LineDate> dateFormatter_;  // used only on logQueue_

  // Work waits here in order; one log-queue task drains all that has gathered, so a burst of
  // lines costs one post to the queue instead of one each.
  std::mutex pendingMutex_;
  platform::Fifo<Pending> pending_;
  bool drainPosted_ = false;
  uint64_t droppedSinceDrain_ = 0;  // lines dropped from pending_ since the last drain took it
  std::atomic<uint64_t> droppedTotal_{0};
  std::mutex buffersMutex_;
  std::vector<std::string> spareBuffers_;  // capture buffers the queue is done with

  // The live record; every record ever installed stays alive with the instance, so a reader
  // that loaded the pointer may keep using it.
  std::atomic<KVLogConfig*> config_{nullptr};
  mutable std::mutex configMutex_;
  std::shared_ptr<KVLogConfig> installed_;
  std::vector<std::shared_ptr<KVLogConfig>> retired_;

  mutable std::mutex fileMutex_;
  std::optional<std::string> currentLogFilePath_;
  std::FILE* fileHandle_ = nullptr;
  platform::dispatch::Timer cleanDispatchTimer_;

  mutable std::mutex monitorMutex_;
  std::shared_ptr<const LogMonitor> logMonitorCallback_;
  std::atomic<bool> monitorSet_{false};  // logMonitorCallback_ != nullptr, read without the lock
};

}  // namespace orvane
