#include "platform/vendors/adjust/Adjust.h"

#include <utility>

#include "platform/system/SystemLog.h"
#include "platform/vendors/adjust/AdjustState.h"

namespace orvane::platform::vendors::adjust {

namespace {

detail::ServiceState& service() { return detail::serviceState(); }

void record(std::string name, Json arguments = Json::object()) {
  service().recorder.record(std::move(name), std::move(arguments));
}

bool isStarted() {
  auto process = detail::processState();
  if (!process) return false;
  std::lock_guard lock(process->mutex);
  return process->config.has_value();
}

void setParameter(Json detail::ProcessState::*parameters, const std::string& key,
                  const std::string& value) {
  if (key.empty()) return;
  auto process = detail::processState();
  if (!process) return;
  std::lock_guard lock(process->mutex);
  ((*process).*parameters)[key] = value;
}

void removeParameter(Json detail::ProcessState::*parameters, const std::string& key) {
  auto process = detail::processState();
  if (!process) return;
  std::lock_guard lock(process->mutex);
  ((*process).*parameters).erase(key);
}

void removeParameters(Json detail::ProcessState::*parameters) {
  auto process = detail::processState();
  if (!process) return;
  std::lock_guard lock(process->mutex);
  (*process).*parameters = Json::object();
}

// The event's own parameters win over the global ones.
Json merged(const Json& global, const Json& own) {
  Json result = global;
  for (const auto& [key, value] : own.items()) result[key] = value;
  return result;
}

}  // namespace

void Adjust::initSdk(const AdjustConfig& config) {
  record("initSdk", config.toDictionary());
  if (config.appToken.empty()) {
    SystemLog::write("com.orvane.vendors", "Adjust", LogType::Error, true,
                     "Adjust: start refused, an app token is required");
    return;
  }
  auto process = detail::processState();
  if (!process) return;
  std::lock_guard lock(process->mutex);
  if (!process->config) process->config = config;
}

void Adjust::trackEvent(const AdjustEvent& event) {
  record("trackEvent", event.toDictionary());
  if (event.eventToken.empty()) return;
  auto process = detail::processState();
  if (!process) return;
  AdjustEvent sent = event;
  {
    std::lock_guard lock(process->mutex);
    if (!process->config) return;
    sent.partnerParameters = merged(process->partnerParameters, event.partnerParameters);
    sent.callbackParameters = merged(process->callbackParameters, event.callbackParameters);
  }
  std::lock_guard lock(service().mutex);
  service().events.push_back(std::move(sent));
}

void Adjust::addGlobalPartnerParameter(const std::string& key, const std::string& value) {
  record("addGlobalPartnerParameter", {{"key", key}, {"value", value}});
  setParameter(&detail::ProcessState::partnerParameters, key, value);
}

void Adjust::removeGlobalPartnerParameter(const std::string& key) {
  record("removeGlobalPartnerParameter", {{"key", key}});
  removeParameter(&detail::ProcessState::partnerParameters, key);
}

void Adjust::removeGlobalPartnerParameters() {
  record("removeGlobalPartnerParameters");
  removeParameters(&detail::ProcessState::partnerParameters);
}

void Adjust::addGlobalCallbackParameter(const std::string& key, const std::string& value) {
  record("addGlobalCallbackParameter", {{"key", key}, {"value", value}});
  setParameter(&detail::ProcessState::callbackParameters, key, value);
}

void Adjust::removeGlobalCallbackParameter(const std::string& key) {
  record("removeGlobalCallbackParameter", {{"key", key}});
  removeParameter(&detail::ProcessState::callbackParameters, key);
}

void Adjust::removeGlobalCallbackParameters() {
  record("removeGlobalCallbackParameters");
  removeParameters(&detail::ProcessState::callbackParameters);
}

void Adjust::attributionWithCompletion(AttributionCompletion completion) {
  record("attributionWithCompletion");
  if (!completion) return;
  const bool started = isStarted();
  std::optional<AdjustAttribution> answer;
  SandboxDelivery delivery;
  {
    std::lock_guard lock(service().mutex);
    if (started) answer = service().attribution;
    delivery = service().attributionDelivery;
  }
  service().dispatcher.deliver(
      delivery, "Adjust attribution request",
      [completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

void Adjust::adidWithCompletion(AdidCompletion completion) {
  record("adidWithCompletion");
  if (!completion) return;
  const bool started = isStarted();
  std::optional<std::string> answer;
  SandboxDelivery delivery;
  {
    std::lock_guard lock(service().mutex);
    if (started) answer = service().adid;
    delivery = service().adidDelivery;
  }
  service().dispatcher.deliver(
      delivery, "Adjust adid request",
      [completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

}  // namespace orvane::platform::vendors::adjust
