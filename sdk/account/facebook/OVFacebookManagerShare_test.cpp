/*
 * Checks the share operations of OVFacebookManager against the Facebook and analytics sandboxes. A
 * test starts a share, lets the test clock run and then compares the traces it left: the
 * SDK_share_ events, the content handed to the dialog, the forwards recorded by the lifecycle
 * double, and the log lines. Analytics is set up before each test body, because the events are
 * read back from its sandbox. The share callback is a separate channel: it fires for a share that
 * ends and is then cleared, while forwards go out for each share.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/account/facebook/OVFacebookManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "testing/support/FacebookTestSupport.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using platform::vendors::facebook::FacebookSandbox;
using platform::vendors::thinkingdata::ThinkingDataSandbox;
using Outcome = FacebookSandbox::ShareScript::Outcome;

class OVFacebookManagerShareTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    // Has to come before a test body shares, so that the request event already finds analytics
    // configured.
    integrateThinkingData();
    loadConfig(test::taDocument());
    OVThinkingManager::sharedManager().thinkingConfig();
  }

  // The share events sent so far, by name, with the share properties only.
  static std::vector<std::pair<std::string, Json>> shareEvents() {
    std::vector<std::pair<std::string, Json>> events;
    for (const auto& event : ThinkingDataSandbox::events()) {
      // Events of other kinds would shift the indexes the tests use: shareEvents()[0] is taken to
      // be the first share request.
      if (!event.name.starts_with("SDK_share_")) continue;
      Json shown = Json::object();
      for (const auto& [key, value] : event.properties.items()) {
        // Dropping the remaining properties lets the tests compare whole objects for equality. A
        // share property under a new prefix stays invisible here until its prefix is added.
        if (key.starts_with("w_share_") || key.starts_with("w_post_") ||
            key.starts_with("w_error_") || key.starts_with("w_image_")) {
          shown[key] = value;
        }
      }
      events.emplace_back(event.name, shown);
    }
    return events;
  }

  // Needs a dialog that was shown before, since the recorded call is dereferenced at once.
  static Json lastShownContent() {
    return FacebookSandbox::recorder().last("showShareDialog")->arguments["content"];
  }

  size_t linesContaining(const std::string& text) { return test::linesContaining(env, text); }

  // One call of the share callback. Both optionals are kept, so a test can tell which of the two
  // was filled.
  struct Heard {
    std::optional<OVFacebookShareResult> result;
    std::optional<Error> error;
  };
  // Sets a callback that appends to the returned list. The lambda shares ownership of the list, so
  // it stays valid for as long as the manager holds the callback, which after a dialog that cannot
  // show is until a later share ends.
  std::shared_ptr<std::vector<Heard>> listen() {
    auto heard = std::make_shared<std::vector<Heard>>();
    OVFacebookManager::sharedManager().setShareCallback(
        [heard](const auto& result, const auto& error) {
          heard->push_back({result, error});
        });
    return heard;
  }

  // Answers for the lifecycle manager that the code under test looks up by name, and records what
  // it is handed.
  test::FakeSlice<test::RecordingFacebookLifecycle> lifecycle;
};

TEST_F(OVFacebookManagerShareTest, ALinkShareRecordsTheRequestAndShowsTheLinkWithItsQuote) {
  OVFacebookManager::shareWithTitle("Title", "https://example.com/p?ref=QUERYSECRET", "Quote");
  env.runUntilIdle();
  // Must stop the test on failure, as the next check reads element 0.
  ASSERT_FALSE(shareEvents().empty());
  EXPECT_EQ(shareEvents()[0],
            (std::pair<std::string, Json>{"SDK_share_request",
                                          {{"w_share_type", "link"},
                                           {"w_share_platform", "facebook"},
                                           {"w_share_title", "Title"},
                                           {"w_share_url", "https://example.com/p?ref=QUERYSECRET"},
                                           {"w_share_description", "Quote"}}}));
  // The title is absent from the dialog's content and appears in the analytics event only; the
  // description becomes the quote.
  EXPECT_EQ(lastShownContent(), (Json{{"type", "link"},
                                      {"contentURL", "https://example.com/p?ref=QUERYSECRET"},
                                      {"quote", "Quote"}}));
  EXPECT_EQ(linesContaining("📊 埋点事件: SDK_share_request, 平台: facebook, 类型: link"), 1u);
  // The query may reach the dialog and analytics whole, but no log line may contain it.
  EXPECT_EQ(test::linesWithAny(env, {"QUERYSECRET"}), Lines{});
}

TEST_F(OVFacebookManagerShareTest, WithoutTitleAndDescriptionTheLinkIsSharedAlone) {
  OVFacebookManager::shareWithTitle(std::nullopt, "https://example.com/p", std::nullopt);
  env.runUntilIdle();
  // A missing text becomes "" in the event, while a missing description reaches the dialog as a
  // null quote.
  EXPECT_EQ(shareEvents()[0].second["w_share_title"], "");
  EXPECT_EQ(shareEvents()[0].second["w_share_description"], "");
  EXPECT_EQ(lastShownContent(),
            (Json{{"type", "link"}, {"contentURL", "https://example.com/p"}, {"quote", nullptr}}));
}

TEST_F(OVFacebookManagerShareTest, APhotoShareShowsTheOneUserMadeImage) {
  // The fractions tell rounding from truncation: 640.4 by 479.6 is recorded as 640x480, where
  // cutting would give 479. The dialog still gets the exact size.
  OVFacebookManager::shareImage(platform::ui::Image{"shot", {640.4, 479.6}});
  env.runUntilIdle();
  EXPECT_EQ(shareEvents()[0], (std::pair<std::string, Json>{"SDK_share_request",
                                                            {{"w_share_type", "image"},
                                                             {"w_share_platform", "facebook"},
                                                             {"w_image_size", "640x480"}}}));
  EXPECT_EQ(
      lastShownContent()["photos"],
      (Json{{{"userGenerated", true}, {"image", "shot"}, {"width", 640.4}, {"height", 479.6}}}));
  EXPECT_EQ(linesContaining("📊 埋点事件: SDK_share_request, 平台: facebook, 类型: image"), 1u);
}

// Each row runs two shares with the same outcome. That gives four events (a request and an outcome
// for each share), two forwards and two outcome log lines, but one callback, since the first share
// uses it up.
TEST_F(OVFacebookManagerShareTest, EachShareOutcomeIsRecordedForwardedAndCalledBackOnce) {
  const struct {
    Outcome outcome;
    std::pair<std::string, Json> event;
    bool success;
    const char* message;
    // Empty for a success, where the callback gets a result instead. In the failing row the event
    // carries code 2 and the callback's error 1004, with the same message. A cancel also reaches
    // the callback as an error.
    std::optional<int64_t> callbackErrorCode;
    const char* line;
  } cases[] = {
      {Outcome::Complete,
       {"SDK_share_success",
        {{"w_share_platform", "facebook"},
         {"w_share_result", "success"},
         {"w_post_id", "post-0001"}}},
       true,
       "分享成功",
       std::nullopt,
       "📊 埋点事件: SDK_share_success, 平台: facebook"},
      {Outcome::Fail,
       {"SDK_share_fail",
        {{"w_share_platform", "facebook"},
         {"w_share_result", "fail"},
         {"w_error_code", 2},
         {"w_error_message", "The share failed"}}},
       false,
       "The share failed",
       1004,
       "📊 埋点事件: SDK_share_fail, 平台: facebook, 错误: The share failed"},
      {Outcome::Cancel,
       {"SDK_share_cancel", {{"w_share_platform", "facebook"}, {"w_share_result", "cancel"}}},
       false,
       "用户取消分享",
       1005,
       "📊 埋点事件: SDK_share_cancel, 平台: facebook"},
  };
  for (const auto& c : cases) {
    FacebookSandbox::ShareScript script;
    script.outcome = c.outcome;
    script.delay = 3s;
    FacebookSandbox::scriptShare(script);
    // Events pile up over the rows, while forwards and log are cleared after each one. The offset
    // is therefore 0, 4 and 8.
    const size_t before = shareEvents().size();
    auto heard = listen();
    OVFacebookManager::shareWithTitle("t", "https://example.com", "d");
    env.advance(3s);
    // A second share finds the callback cleared.
    OVFacebookManager::shareWithTitle("t", "https://example.com", "d");
    env.advance(3s);

    const auto events = shareEvents();
    ASSERT_EQ(events.size(), before + 4);
    // The event at the offset is the first share's request; its outcome follows directly.
    EXPECT_EQ(events[before + 1], c.event);
    const auto forwards = lifecycle->forwards();
    ASSERT_EQ(forwards.size(), 2u);
    EXPECT_EQ(forwards[0].name, "shareComplete");
    EXPECT_EQ(forwards[0].success, c.success);
    EXPECT_EQ(forwards[0].message, c.message);
    ASSERT_EQ(heard->size(), 1u);
    const Heard& first = heard->front();
    if (c.callbackErrorCode) {
      EXPECT_FALSE(first.result);
      ASSERT_TRUE(first.error);
      EXPECT_EQ(first.error->code, *c.callbackErrorCode);
      EXPECT_EQ(first.error->localizedDescription(), c.message);
    } else {
      ASSERT_TRUE(first.result);
      EXPECT_TRUE(first.result->success);
      EXPECT_EQ(first.result->shareId, "post-0001");
      EXPECT_TRUE(first.result->shareTime);
      EXPECT_FALSE(first.error);
    }
    EXPECT_EQ(linesContaining(c.line), 2u) << c.line;
    lifecycle->clear();
    env.log().clear();
  }
}

TEST_F(OVFacebookManagerShareTest, ADialogThatCannotShowEndsInOneForwardAndKeepsTheCallback) {
  FacebookSandbox::setShareDialogCanShow(false);
  auto heard = listen();
  OVFacebookManager::shareWithTitle("t", "https://example.com", "d");
  env.runUntilIdle();
  // The one event is the request. A dialog that cannot show adds no outcome event, so analytics
  // sees a request without an end.
  EXPECT_EQ(shareEvents().size(), 1u);
  ASSERT_EQ(lifecycle->forwards().size(), 1u);
  EXPECT_FALSE(lifecycle->forwards()[0].success);
  EXPECT_EQ(lifecycle->forwards()[0].message, "无法显示分享对话框");
  EXPECT_EQ(linesContaining("❌ 无法显示分享对话框"), 1u);
  EXPECT_TRUE(heard->empty());

  // The callback waits for a share that ends.
  FacebookSandbox::setShareDialogCanShow(true);
  // A photo share uses the callback set before the failed link share: it belongs to the manager,
  // not to one share.
  OVFacebookManager::shareImage(platform::ui::Image{"shot", {1, 1}});
  env.runUntilIdle();
  EXPECT_EQ(heard->size(), 1u);
}

TEST_F(OVFacebookManagerShareTest, APhotoShareWithoutImageCannotShow) {
  OVFacebookManager::shareImage(std::nullopt);
  env.runUntilIdle();
  // The request is recorded even without an image, with 0x0 as its size.
  EXPECT_EQ(shareEvents()[0].second["w_image_size"], "0x0");
  ASSERT_EQ(lifecycle->forwards().size(), 1u);
  EXPECT_EQ(lifecycle->forwards()[0].message, "无法显示分享对话框");
}

TEST_F(OVFacebookManagerShareTest, NoContentEndsInOneForward) {
  OVFacebookManager::sharedManager().showShareDialogWithContent(std::nullopt);
  env.runUntilIdle();
  ASSERT_EQ(lifecycle->forwards().size(), 1u);
  EXPECT_EQ(lifecycle->forwards()[0].message, "分享内容为空");
  // Missing content ends before the dialog is asked, with its own message instead of the one for a
  // dialog that cannot show.
  EXPECT_EQ(FacebookSandbox::recorder().count("showShareDialog"), 0u);
  EXPECT_EQ(linesContaining("❌ 分享内容为空"), 1u);
}

TEST_F(OVFacebookManagerShareTest, TheOlderSystemShareIsALinkShareWithoutDescription) {
  OVFacebookManager::sharedManager().sysShareFunctionWithTitle("t", "https://example.com/x");
  env.runUntilIdle();
  EXPECT_EQ(shareEvents()[0].second["w_share_description"], "");
  // The quote is "" here, not null as for a link share given std::nullopt: the older method hands
  // on an empty description.
  EXPECT_EQ(lastShownContent()["quote"], "");
  EXPECT_EQ(
      linesContaining(
          "⚠️ 使用已弃用的系统分享方法，建议使用新的Facebook分享API"),
      1u);
}

}  // namespace
}  // namespace orvane
