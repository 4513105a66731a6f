#include "sdk/account/AccountClasses.h"

#include "sdk/account/consent/ConsentClasses.h"
#include "sdk/account/facebook/FacebookClasses.h"
#include "sdk/account/login/AccountLoginClasses.h"

namespace orvane::account {

void registerClasses(platform::ClassRegistry& registry) {
  login::registerClasses(registry);
  consent::registerClasses(registry);
  facebook::registerClasses(registry);
}

}  // namespace orvane::account
