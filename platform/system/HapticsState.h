#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/HapticEngine.h"
#include "platform/system/HapticsSandbox.h"

// Shared by the haptics stand-ins and their sandbox; not for other code.
namespace orvane::platform::detail {

struct HapticsState {
  std::mutex mutex;  // guards the members below
  std::optional<Error> engineCreationError;
  std::optional<Error> engineStartError;
  std::optional<Error> patternError;
  std::optional<Error> playerCreationError;
  std::optional<Error> playerStartError;
  std::optional<Error> playerStopError;
  std::vector<HapticsSandbox::Record> records;
  std::vector<std::weak_ptr<HapticEngine>> engines;  // the living ones, for the system's resets
};

HapticsState& hapticsState();

void recordHaptic(std::string kind, Json details = Json::object());

// Records the call, marked as failed when the sandbox scripted an error for it, and answers that
// error.
std::optional<Error> answerHaptic(std::optional<Error> HapticsState::*error, std::string kind,
                                  Json details = Json::object());

}  // namespace orvane::platform::detail
