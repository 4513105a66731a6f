#include "platform/vendors/adjust/Adjust.h"

#include <utility>

#include "platform/system/SystemLog.h"
#include "platform/vendors/adjust/AdjustState.h"

namespace orvane::platform::vendors::adjust {

namespace {

using detail::AdjustRun;
using detail::vendor;

void record(std::string name, Json arguments = Json::object()) {
  vendor().recorder().record(std::move(name), std::move(arguments));
}

bool isStarted() {
  auto run = vendor().run();
  return run && run->config.has_value();
}

void setParameter(Json AdjustRun::*parameters, const std::string& key, const std::string& value) {
  if (key.empty()) return;
  if (auto run = vendor().run()) ((*run).*parameters)[key] = value;
}

void removeParameter(Json AdjustRun::*parameters, const std::string& key) {
  if (auto run = vendor().run()) ((*run).*parameters).erase(key);
}

void removeParameters(Json AdjustRun::*parameters) {
  if (auto run = vendor().run()) (*run).*parameters = Json::object();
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
  auto run = vendor().run();
  if (run && !run->config) run->config = config;
}

void Adjust::trackEvent(const AdjustEvent& event) {
  record("trackEvent", event.toDictionary());
  if (event.eventToken.empty()) return;
  AdjustEvent sent = event;
  {
    auto run = vendor().run();
    if (!run || !run->config) return;
    sent.partnerParameters = merged(run->partnerParameters, event.partnerParameters);
    sent.callbackParameters = merged(run->callbackParameters, event.callbackParameters);
  }
  vendor().service()->events.push_back(std::move(sent));
}

void Adjust::trackAdRevenue(const AdjustAdRevenue& adRevenue) {
  record("trackAdRevenue", adRevenue.toDictionary());
  AdjustAdRevenue sent = adRevenue;
  {
    auto run = vendor().run();
    if (!run || !run->config) return;
    sent.partnerParameters = merged(run->partnerParameters, adRevenue.partnerParameters);
    sent.callbackParameters = merged(run->callbackParameters, adRevenue.callbackParameters);
  }
  vendor().service()->adRevenues.push_back(std::move(sent));
}

void Adjust::addGlobalPartnerParameter(const std::string& key, const std::string& value) {
  record("addGlobalPartnerParameter", {{"key", key}, {"value", value}});
  setParameter(&AdjustRun::partnerParameters, key, value);
}

void Adjust::removeGlobalPartnerParameter(const std::string& key) {
  record("removeGlobalPartnerParameter", {{"key", key}});
  removeParameter(&AdjustRun::partnerParameters, key);
}

void Adjust::removeGlobalPartnerParameters() {
  record("removeGlobalPartnerParameters");
  removeParameters(&AdjustRun::partnerParameters);
}

void Adjust::addGlobalCallbackParameter(const std::string& key, const std::string& value) {
  record("addGlobalCallbackParameter", {{"key", key}, {"value", value}});
  setParameter(&AdjustRun::callbackParameters, key, value);
}

void Adjust::removeGlobalCallbackParameter(const std::string& key) {
  record("removeGlobalCallbackParameter", {{"key", key}});
  removeParameter(&AdjustRun::callbackParameters, key);
}

void Adjust::removeGlobalCallbackParameters() {
  record("removeGlobalCallbackParameters");
  removeParameters(&AdjustRun::callbackParameters);
}

void Adjust::attributionWithCompletion(AttributionCompletion completion) {
  record("attributionWithCompletion");
  if (!completion) return;
  const bool started = isStarted();
  std::optional<AdjustAttribution> answer;
  SandboxDelivery delivery;
  {
    auto service = vendor().service();
    if (started) answer = service->attribution;
    delivery = service->attributionDelivery;
  }
  vendor().deliver(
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
    auto service = vendor().service();
    if (started) answer = service->adid;
    delivery = service->adidDelivery;
  }
  vendor().deliver(
      delivery, "Adjust adid request",
      [completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

}  // namespace orvane::platform::vendors::adjust
