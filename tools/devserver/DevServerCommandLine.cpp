#include "tools/devserver/DevServerCommandLine.h"

#include <charconv>

namespace orvane::devserver {

DevServerCommandLine::Outcome DevServerCommandLine::parse(const std::vector<std::string>& arguments,
                                                          DevServerCommandLine& line,
                                                          std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-h" || argument == "--help") return Outcome::kHelp;
    if (argument == "--quiet") {
      line.quiet = true;
      continue;
    }
    if (argument == "--port" || argument == "--state") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        error = argument + " needs a value";
        return Outcome::kUnusable;
      }
      const std::string& value = arguments[++i];
      if (argument == "--state") {
        line.statePath = value;
        continue;
      }
      int port = -1;
      const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (status != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
        error = "--port takes a number from 0 to 65535, not '" + value + "'";
        return Outcome::kUnusable;
      }
      line.port = port;
      continue;
    }
    error = "unknown argument '" + argument + "'";
    return Outcome::kUnusable;
  }
  return Outcome::kRun;
}

std::string DevServerCommandLine::usage() {
  return R"(Usage: orvane-devserver [--port N] [--state FILE] [--quiet]

A local stand-in of the maker's servers for the demo and the end-to-end tests, on 127.0.0.1:
the API server's signed form posts (/api/qsdk/adStrategy, /api/qsdk/gameStrategy,
/api/qsdk/fcm), the player login (/player/api/v1/auth/login), the event server
(/api/v1/event/init and /api/v1/event/add, also under /event), the payment API
(/api/inappios/ack, /api/inappios/unAckOrder) and the IP-geography endpoints
(/common/is/ip-geographic-info, /json/). Signatures and the payment cipher use the keys of
the variables the SDK reads (ORVANE_EVENT_SIGN_KEY, ORVANE_FALLBACK_SIGN_KEY,
ORVANE_PAYMENT_AES_KEY, ORVANE_PAYMENT_AES_IV; the built-in ones when unset). A bad
signature is refused with code 1014. Players, events, push tokens and orders are kept in
memory; GET /__devserver/requests and /__devserver/state show them.

The first line on standard output is the base address (http://127.0.0.1:PORT); one line per
request follows on standard error. SIGINT or SIGTERM stops the server.

  --port N       the port; 0 takes a free one (default 8765)
  --state FILE   a JSON object seeding "adStrategy" and "gameStrategy" (the answers' "data"
                 arrays), "eventConfig" (the event-init "reportConfig"),
                 "unacknowledgedOrders", "loginAnswers" (answers {"code", "message", "data"}
                 given to the next logins, in order) and "geo" (the IP-geography "data");
                 members left out keep their built-in defaults
  --quiet        no line per request
  -h, --help     this text
)";
}

}  // namespace orvane::devserver
