#pragma once

#include <cstdint>

namespace orvane {

// The login outcome the facade keeps and the shell reports to the script; the login flow's
// result dictionaries carry it as "loginFlowStatus".
enum OVLoginStateCode : int64_t {
  OVLoginStateCodeNone = -1,  // no outcome yet
  OVLoginStateCodeLoggedOut = 0,
  OVLoginStateCodeLoginSuccess = 1,
  OVLoginStateCodeLoginFailed = 2,
  OVLoginStateCodeLoggedInElsewhere = 3,
  OVLoginStateCodeDeviceConflict = 4,
  OVLoginStateCodeAccountConflict = 5,
};

}  // namespace orvane
