#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// What the foundation calls of the account area's login flow, found by the class name
// "KVLoginDialogManager"; the registered getter stands for its `sharedManager`. A missing class
// means no dialog, and the caller goes on as if the dialog had failed. The facade's Sign in with
// Apple entry calls performAuth by name too, once ClassRegistry::responds() answers
// "-performAuth:completion:".
struct KVLoginDialogManagerByName {
  // Success flag, the login-flow result dictionary (null when none), the error record. Called
  // at most once per flow run, on the main queue.
  using Completion =
      std::function<void(bool success, const Json& info, const std::optional<Error>& error)>;

  virtual ~KVLoginDialogManagerByName() = default;

  // The re-login card after the server reports the login no longer valid; `completion` may be
  // empty. Called on the main queue.
  virtual void showAsyncLoginDialogWithCompletion(Completion completion) = 0;
  // The account login: authType 1 is Sign in with Apple. `completion` may be empty. Called on
  // the main queue.
  virtual void performAuth(int64_t /*authType*/, Completion /*completion*/) {
  }  // performAuth:completion:
};

}  // namespace orvane
