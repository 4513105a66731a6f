#pragma once

#include <functional>
#include <optional>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// What the foundation calls of the account area's login flow, found by the class name
// "KVLoginDialogManager"; the registered getter stands for its `sharedManager`. A missing class
// means no dialog, and the caller goes on as if the dialog had failed.
struct KVLoginDialogManagerByName {
  // Success flag, the login-flow result dictionary (empty when none), the error record.
  using Completion =
      std::function<void(bool success, const Json& info, const std::optional<Error>& error)>;

  virtual ~KVLoginDialogManagerByName() = default;

  // The re-login card after the server reports the login no longer valid; `completion` may be
  // empty. Called on the main queue.
  virtual void showAsyncLoginDialogWithCompletion(Completion completion) = 0;
};

}  // namespace orvane
