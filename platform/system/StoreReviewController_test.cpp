/*
 * Follows both counters through a request while active, one in the background and a reset.
 */
#include "platform/system/StoreReviewController.h"

#include <gtest/gtest.h>

#include "platform/system/Application.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

class StoreReviewControllerTest : public test::OrvaneTest {};

TEST_F(StoreReviewControllerTest, EveryRequestIsCountedAndOnlyAnActiveApplicationGetsAPrompt) {
  // Nothing is set up first: 1 and 1 hold only if the fixture starts with an active application
  // and zeroed counters.
  StoreReviewController::requestReview();
  EXPECT_EQ(StoreReviewController::Sandbox::requestCount(), 1);
  EXPECT_EQ(StoreReviewController::Sandbox::promptsShown(), 1);

  // From here the counters part: requests goes to 2, prompts stays at 1.
  Application::Sandbox::setApplicationState(ApplicationState::Background);
  StoreReviewController::requestReview();
  EXPECT_EQ(StoreReviewController::Sandbox::requestCount(), 2);
  EXPECT_EQ(StoreReviewController::Sandbox::promptsShown(), 1);

  StoreReviewController::Sandbox::reset();
  EXPECT_EQ(StoreReviewController::Sandbox::requestCount(), 0);
  EXPECT_EQ(StoreReviewController::Sandbox::promptsShown(), 0);
}

}  // namespace
}  // namespace orvane::platform
