#include "platform/base/LogSink.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace orvane::platform {

namespace {

std::atomic<LogSink*>& installedSink() {
  static std::atomic<LogSink*> sink{nullptr};
  return sink;
}

void writeToStandardError(std::string_view subsystem, std::string_view category, LogType type,
                          bool isPublic, std::string_view text) {
  if (type == LogType::Debug) return;  // off unless the system log turns it on
  std::string line = "[" + std::string(subsystem) + ":" + std::string(category) + "] <" +
                     std::string(logTypeName(type)) + "> " +
                     (isPublic ? std::string(text) : std::string("<private>")) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string_view logTypeName(LogType type) {
  switch (type) {
    case LogType::Default:
      return "default";
    case LogType::Info:
      return "info";
    case LogType::Debug:
      return "debug";
    case LogType::Error:
      return "error";
    case LogType::Fault:
      return "fault";
  }
  return "default";
}

LogSink* installLogSink(LogSink* sink) {
  return installedSink().exchange(sink, std::memory_order_acq_rel);
}

void writeLog(std::string_view subsystem, std::string_view category, LogType type, bool isPublic,
              std::string_view text) {
  if (LogSink* sink = installedSink().load(std::memory_order_acquire)) {
    sink->write(subsystem, category, type, isPublic, text);
  } else {
    writeToStandardError(subsystem, category, type, isPublic, text);
  }
}

}  // namespace orvane::platform
