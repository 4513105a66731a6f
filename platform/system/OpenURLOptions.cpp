#include "platform/system/OpenURLOptions.h"

namespace orvane::platform {

Json OpenURLOptions::toDictionary() const {
  Json options = Json::object();
  if (sourceApplication) options[kSourceApplicationKey] = *sourceApplication;
  if (annotation) options[kAnnotationKey] = *annotation;
  options[kOpenInPlaceKey] = openInPlace;
  if (eventAttribution) options[kEventAttributionKey] = *eventAttribution;
  return options;
}

}  // namespace orvane::platform
