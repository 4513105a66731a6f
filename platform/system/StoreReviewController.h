#pragma once

#include <cstdint>

namespace orvane::platform {

// The system's rating prompt (SKStoreReviewController). Asking is all the application can do: the
// system decides whether the prompt appears, and says nothing back.
class StoreReviewController {
 public:
  static void requestReview();

  // The control side: what the application asked.
  struct Sandbox {
    // The requests made, and of those the ones made while the application was active (the only
    // ones the system may answer with a prompt).
    static int64_t requestCount();
    static int64_t promptsShown();
    static void reset();
  };
};

}  // namespace orvane::platform
