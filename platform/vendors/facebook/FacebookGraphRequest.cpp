/*
 * Answers a Graph request from the scripts kept in the vendor's service state. The answer is
 * picked as the request starts: a refusal without a current token, else the script for the path,
 * else an unknown-path error. A copy then goes through detail::onMain, which delivers it to the
 * completion on the main queue.
 */
#include "platform/vendors/facebook/FacebookGraphRequest.h"

#include <utility>

#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

FacebookGraphRequest::FacebookGraphRequest(std::string graphPath, Json parameters)
    : graphPath_(std::move(graphPath)), parameters_(std::move(parameters)) {}

void FacebookGraphRequest::startWithCompletion(Completion completion) {
  const bool hasToken = FacebookAccessToken::currentAccessToken().has_value();
  vendor().recorder().record(
      "startGraphRequest",
      {{"graphPath", graphPath_}, {"parameters", parameters_}, {"hasToken", hasToken}});
  FacebookSandbox::GraphScript script;
  if (!hasToken) {
    script.error =
        Error::withDescription(kErrorDomain, kNoTokenCode, "An active access token must be used");
  } else {
    auto service = vendor().service();
    const auto found = service->graph.find(graphPath_);
    if (found != service->graph.end()) {
      script = found->second;
    } else {
      script.error = Error::withDescription(kErrorDomain, 404, "Unknown path " + graphPath_);
    }
  }
  // Copied before the capture below moves script, as the order in which call arguments are
  // evaluated is unspecified.
  const auto delay = script.delay;
  detail::onMain(delay, [script = std::move(script), completion = std::move(completion)] {
    if (!completion) return;
    if (script.error) {
      completion(nullptr, script.error);
    } else {
      completion(script.result, std::nullopt);
    }
  });
}

}  // namespace orvane::platform::vendors::facebook
