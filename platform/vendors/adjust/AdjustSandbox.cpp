#include "platform/vendors/adjust/AdjustSandbox.h"

#include <functional>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/vendors/adjust/AdjustDelegate.h"
#include "platform/vendors/adjust/AdjustState.h"

namespace orvane::platform::vendors::adjust {

namespace detail {

ServiceState& serviceState() {
  // The outside world outlives every process run; it is reset between tests.
  static auto* state = [] {
    auto* created =
        platform::ProcessState::make<ServiceState>("AdjustSandbox", &AdjustSandbox::reset);
    platform::ProcessState::registerJoin("AdjustSandbox", &AdjustSandbox::joinThreads);
    return created;
  }();
  return *state;
}

std::shared_ptr<ProcessState> processState() {
  // A late call while the process is torn down must neither abort nor create state anew.
  return ProcessState::sharedUnlessTearingDown();
}

}  // namespace detail

namespace {

detail::ServiceState& service() { return detail::serviceState(); }

// The delegate is the started instance's at the moment of the call, and is asked for again
// when the callback runs, so one that went away in between hears nothing.
void callDelegate(const SandboxDelivery& delivery, const std::string& label,
                  std::function<void(AdjustDelegate&)> call) {
  auto process = detail::processState();
  if (!process) return;
  std::weak_ptr<AdjustDelegate> delegate;
  {
    std::lock_guard lock(process->mutex);
    if (!process->config) return;
    delegate = process->config->delegate;
  }
  service().dispatcher.deliver(delivery, label,
                               [delegate = std::move(delegate), call = std::move(call)] {
                                 if (auto target = delegate.lock()) call(*target);
                               });
}

}  // namespace

void AdjustSandbox::reset() {
  auto& state = service();
  state.dispatcher.joinThreads();
  state.recorder.clear();
  std::lock_guard lock(state.mutex);
  state.attribution.reset();
  state.adid = std::string(kDefaultAdid);
  state.attributionDelivery = SandboxDelivery::now();
  state.adidDelivery = SandboxDelivery::now();
  state.events.clear();
}

void AdjustSandbox::joinThreads() { service().dispatcher.joinThreads(); }

CallRecorder& AdjustSandbox::recorder() { return service().recorder; }

void AdjustSandbox::setAttribution(std::optional<AdjustAttribution> attribution) {
  std::lock_guard lock(service().mutex);
  service().attribution = std::move(attribution);
}

void AdjustSandbox::setAdid(std::optional<std::string> adid) {
  std::lock_guard lock(service().mutex);
  service().adid = std::move(adid);
}

void AdjustSandbox::setAttributionDelivery(SandboxDelivery delivery) {
  std::lock_guard lock(service().mutex);
  service().attributionDelivery = delivery;
}

void AdjustSandbox::setAdidDelivery(SandboxDelivery delivery) {
  std::lock_guard lock(service().mutex);
  service().adidDelivery = delivery;
}

void AdjustSandbox::fireAttributionChanged(std::optional<AdjustAttribution> attribution,
                                           SandboxDelivery delivery) {
  setAttribution(attribution);
  callDelegate(delivery, "Adjust attribution changed",
               [attribution = std::move(attribution)](AdjustDelegate& delegate) {
                 delegate.attributionChanged(attribution);
               });
}

void AdjustSandbox::fireEventTrackingSucceeded(AdjustEventSuccess success,
                                               SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust event tracking succeeded",
               [success = std::move(success)](AdjustDelegate& delegate) {
                 delegate.eventTrackingSucceeded(success);
               });
}

void AdjustSandbox::fireEventTrackingFailed(AdjustEventFailure failure, SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust event tracking failed",
               [failure = std::move(failure)](AdjustDelegate& delegate) {
                 delegate.eventTrackingFailed(failure);
               });
}

void AdjustSandbox::fireSessionTrackingSucceeded(AdjustSessionSuccess success,
                                                 SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust session tracking succeeded",
               [success = std::move(success)](AdjustDelegate& delegate) {
                 delegate.sessionTrackingSucceeded(success);
               });
}

void AdjustSandbox::fireSessionTrackingFailed(AdjustSessionFailure failure,
                                              SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust session tracking failed",
               [failure = std::move(failure)](AdjustDelegate& delegate) {
                 delegate.sessionTrackingFailed(failure);
               });
}

std::optional<AdjustConfig> AdjustSandbox::startedConfig() {
  auto process = detail::processState();
  if (!process) return std::nullopt;
  std::lock_guard lock(process->mutex);
  return process->config;
}

bool AdjustSandbox::isStarted() { return startedConfig().has_value(); }

Json AdjustSandbox::globalPartnerParameters() {
  auto process = detail::processState();
  if (!process) return Json::object();
  std::lock_guard lock(process->mutex);
  return process->partnerParameters;
}

Json AdjustSandbox::globalCallbackParameters() {
  auto process = detail::processState();
  if (!process) return Json::object();
  std::lock_guard lock(process->mutex);
  return process->callbackParameters;
}

std::vector<AdjustEvent> AdjustSandbox::trackedEvents() {
  std::lock_guard lock(service().mutex);
  return service().events;
}

}  // namespace orvane::platform::vendors::adjust
