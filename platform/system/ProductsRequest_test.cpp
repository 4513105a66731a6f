#include "platform/system/ProductsRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/dispatch/ThreadContext.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;
using ProductsRequestTest = test::OrvaneTest;

struct Recorder : ProductsRequestDelegate {
  std::vector<ProductsResponse> responses;
  std::vector<Error> errors;
  int finished = 0;
  std::vector<bool> onMain;
  void didReceiveResponse(ProductsRequest&, const ProductsResponse& response) override {
    responses.push_back(response);
    onMain.push_back(dispatch::isMainThread());
  }
  void requestDidFinish(ProductsRequest&) override { ++finished; }
  void didFailWithError(ProductsRequest&, const Error& error) override {
    errors.push_back(error);
    onMain.push_back(dispatch::isMainThread());
  }
};

StoreProduct product(const char* id, double price) {
  return StoreProduct{
      id, std::string(id) + " title", "", price, "en_US@currency=USD", std::nullopt, "USD"};
}

std::shared_ptr<ProductsRequest> start(std::set<std::string> ids,
                                       const std::shared_ptr<Recorder>& recorder) {
  auto request = std::make_shared<ProductsRequest>(std::move(ids));
  request->setDelegate(recorder);
  request->start();
  return request;
}

TEST_F(ProductsRequestTest, AnswersKnownProductsAndNamesTheRestInvalid) {
  ProductsRequest::Sandbox::setProducts({product("gems", 0.99), product("vip", 9.99)});
  auto recorder = std::make_shared<Recorder>();
  auto request = start({"gems", "nope"}, recorder);
  EXPECT_TRUE(recorder->responses.empty()) << "the store answers later, never inline";
  env.runUntilIdle();
  ASSERT_EQ(recorder->responses.size(), 1u);
  ASSERT_EQ(recorder->responses[0].products.size(), 1u);
  EXPECT_EQ(recorder->responses[0].products[0].productIdentifier, "gems");
  EXPECT_EQ(recorder->responses[0].invalidProductIdentifiers, std::vector<std::string>{"nope"});
  EXPECT_EQ(recorder->finished, 1);
  EXPECT_EQ(recorder->onMain, std::vector<bool>{true});
  EXPECT_EQ(ProductsRequest::Sandbox::requests(),
            (std::vector<std::set<std::string>>{{"gems", "nope"}}));
}

TEST_F(ProductsRequestTest, FailsWithTheSandboxError) {
  ProductsRequest::Sandbox::failRequests(Error("SKErrorDomain", 0, "offline"));
  auto recorder = std::make_shared<Recorder>();
  auto request = start({"gems"}, recorder);
  env.runUntilIdle();
  ASSERT_EQ(recorder->errors.size(), 1u);
  EXPECT_EQ(recorder->errors[0].message, "offline");
  EXPECT_TRUE(recorder->responses.empty());
  EXPECT_EQ(recorder->finished, 0);
}

TEST_F(ProductsRequestTest, DelayAndThreadFollowTheDelivery) {
  ProductsRequest::Sandbox::setProducts({product("gems", 0.99)});
  ProductsRequest::Sandbox::setDelivery(StoreDelivery::offMain(2s));
  auto recorder = std::make_shared<Recorder>();
  auto request = start({"gems"}, recorder);
  env.advance(1999ms);
  EXPECT_TRUE(recorder->responses.empty());
  env.advance(1ms);
  ASSERT_EQ(recorder->responses.size(), 1u);
  EXPECT_EQ(recorder->onMain, std::vector<bool>{false});
}

TEST_F(ProductsRequestTest, CancelledOrDroppedRequestsHearNothing) {
  auto recorder = std::make_shared<Recorder>();
  auto cancelled = start({"gems"}, recorder);
  cancelled->cancel();
  start({"gems"}, recorder);  // nobody keeps it
  env.runUntilIdle();
  EXPECT_TRUE(recorder->responses.empty());
  EXPECT_EQ(ProductsRequest::Sandbox::requests().size(), 2u);
}

TEST_F(ProductsRequestTest, HeldRequestsAnswerTheCatalogueOfTheirRelease) {
  ProductsRequest::Sandbox::holdAnswers(true);
  auto recorder = std::make_shared<Recorder>();
  auto request = start({"gems"}, recorder);
  env.runUntilIdle();
  EXPECT_TRUE(recorder->responses.empty());
  ProductsRequest::Sandbox::addProduct(product("gems", 1.99));
  EXPECT_EQ(ProductsRequest::Sandbox::answerHeld(), 1);
  env.runUntilIdle();
  ASSERT_EQ(recorder->responses.size(), 1u);
  EXPECT_EQ(recorder->responses[0].products.at(0).price, 1.99);
}

}  // namespace
}  // namespace orvane::platform
