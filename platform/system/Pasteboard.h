#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/SharedInstance.h"

namespace orvane::platform {

// The phone's general pasteboard (UIPasteboard), as far as text goes. Its contents are the
// phone's: they outlive a restart of the application; Sandbox::reset() empties it. Safe to call
// from any thread.
class Pasteboard : public SharedInstance<Pasteboard> {
 public:
  static Pasteboard& generalPasteboard();

  // None clears the text. A write the sandbox refuses leaves the former contents.
  void setString(std::optional<std::string> text);  // setString:
  std::optional<std::string> string() const;
  bool hasStrings() const;

  struct Sandbox {
    // Writes do not take (as when another application holds the pasteboard); the contents
    // stay.
    static void setWritesFail(bool fail);
    // The contents, as another application put them there.
    static void setContents(std::optional<std::string> text);
    // Every write the application made, in order, whether it took or not.
    static std::vector<std::optional<std::string>> writes();
    // Empty, writes take, none recorded.
    static void reset();
  };
};

}  // namespace orvane::platform
