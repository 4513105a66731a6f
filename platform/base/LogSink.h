#pragma once

#include <string_view>

namespace orvane::platform {

enum class LogType { Default, Info, Debug, Error, Fault };

std::string_view logTypeName(LogType type);

// Where the lowest layers (base, dispatch) write their diagnostics. The operating system's log
// sits above them, in platform/system, and installs itself here the first time it is used; until
// then an entry goes to standard error in that log's line form, debug entries aside.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(std::string_view subsystem, std::string_view category, LogType type,
                     bool isPublic, std::string_view text) = 0;
};

// The sink must live for the rest of the process; null goes back to standard error. Gives the sink
// it replaces. Safe from any thread.
LogSink* installLogSink(LogSink* sink);

// One entry, to the installed sink.
void writeLog(std::string_view subsystem, std::string_view category, LogType type, bool isPublic,
              std::string_view text);

}  // namespace orvane::platform
