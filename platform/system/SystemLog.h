#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/LogSink.h"

namespace orvane::platform {

struct SystemLogEntry {
  std::string subsystem;
  std::string category;
  LogType type = LogType::Default;
  bool isPublic = false;
  std::string text;
  int64_t timeMillis = 0;
};

// The operating system's log. The host writes each entry to standard error (a private entry's
// text shows as "<private>", as the system does outside a debugger); a test captures the entries
// instead. It is also the sink of the layers below it (see LogSink), installed the first time the
// log is used. Safe to call from any thread.
class SystemLog {
 public:
  static void write(std::string_view subsystem, std::string_view category, LogType type,
                    bool isPublic, std::string_view text);

  // Debug entries are off unless turned on, as on the device.
  static bool isTypeEnabled(LogType type);
  // Whether the text of an entry of this type and visibility would be seen by anyone: it is kept
  // (its type is enabled and entries are not discarded) and a capture takes it, standard error
  // shows private text, or it is public. Otherwise a private entry on standard error shows only
  // "<private>", so a writer may leave its text out.
  static bool showsText(LogType type, bool isPublic);
  static void setTypeEnabled(LogType type, bool enabled);

  // While a capture is installed, entries go to it and not to standard error.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<SystemLogEntry> entries() const;
    // The texts of the entries, in order.
    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

   private:
    friend class SystemLog;
    void append(SystemLogEntry entry);
    mutable std::mutex mutex_;
    std::vector<SystemLogEntry> entries_;
  };

  // Whether standard error shows private text, as the console of an attached debugger does (a
  // developer's run of the application asks for it); off by default.
  static void setShowsPrivateText(bool shows);

  // Drops every entry (for benchmarks that measure the writers, not the sink).
  static void setDiscarding(bool discarding);

  // Restores the defaults (debug off, private text hidden, nothing discarded); used between
  // tests.
  static void reset();
};

}  // namespace orvane::platform
