#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/Device.h"
#include "platform/system/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using Lines = std::vector<std::string>;

void expectSize(const Size& actual, const Size& expected) {
  EXPECT_NEAR(actual.width, expected.width, 1e-9);
  EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

void expectFrame(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
  EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
  expectSize(actual.size, expected.size);
}

using LayoutTest = test::UITest;

TEST_F(LayoutTest, LabelsAreMeasuredByTheTextRule) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    double fontSize;
    int lines;
    double spacing;
    double width;  // the width asked for; 0: none
    Lines expectedLines;
    Size expected;
  };
  const std::vector<Case> cases = {
      {"one line", "Login Notice", 20, 1, 0, 0, {"Login Notice"}, {12 * 12, 24}},
      {"a single line ignores the width",
       "Already logged in. Switch account?",
       16,
       1,
       6,
       100,
       {"Already logged in. Switch account?"},
       {34 * 9.6, 19.2}},
      {"wrapped at a space, spaced lines",
       "Already logged in. Switch account?",
       16,
       0,
       6,
       272,
       {"Already logged in. Switch", "account?"},
       {25 * 9.6, 2 * 19.2 + 6}},
      {"text without spaces breaks anywhere",
       "当前设备已登录，是否切换账号？",
       16,
       0,
       0,
       100,
       {"当前设备已登录，是否", "切换账号？"},
       {10 * 9.6, 2 * 19.2}},
      {"a word longer than a line",
       "abcdefghij",
       10,
       0,
       0,
       24,
       {"abcd", "efgh", "ij"},
       {4 * 6, 3 * 12}},
      {"line breaks", "Bind\n\nLog in", 10, 0, 2, 0, {"Bind", "", "Log in"}, {6 * 6, 3 * 12 + 4}},
      {"at most two lines", "a b c", 10, 2, 0, 6, {"a", "b"}, {6, 24}},
      {"a single line shows its first", "first\nsecond", 10, 1, 0, 0, {"first"}, {30, 12}},
      {"empty", "", 16, 0, 0, 0, {}, {0, 0}},
      {"no text", std::nullopt, 16, 0, 0, 0, {}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Label label;
    label.setText(c.text);
    label.setFont(Font::systemFontOfSize(c.fontSize));
    label.setNumberOfLines(c.lines);
    label.setLineSpacing(c.spacing);
    const double width = c.width > 0 ? c.width : INFINITY;
    EXPECT_EQ(label.linesForWidth(width), c.expectedLines);
    expectSize(label.sizeThatFits({width, INFINITY}), c.expected);
  }
}

TEST_F(LayoutTest, PinsResolveInTheNextLayoutPass) {
  auto root = test::named("RootViewController");
  show(root);
  auto card = std::make_shared<View>();
  auto title = std::make_shared<Label>();
  title->setText("Login Notice");
  title->setFont(Font::boldSystemFontOfSize(20));
  title->pin({.top = Pin{32}, .leading = Pin{24}, .trailing = Pin{24}});
  card->addSubview(title);
  card->pin({.centerX = 0, .centerY = 0, .width = 320, .height = 200});
  root->view()->addSubview(card);

  EXPECT_EQ(card->frame(), Rect{}) << "not before the pass";
  env.runUntilIdle();
  expectFrame(card->frame(), {{35, 322}, {320, 200}});
  expectFrame(title->frame(), {{24, 32}, {272, 24}});

  // A longer text wraps within the pinned width, 22 characters a line of 12 points:
  // "Already logged in on" / "this device. Switch" / "account?".
  title->setNumberOfLines(0);
  title->setText("Already logged in on this device. Switch account?");
  card->layoutIfNeeded();
  expectFrame(title->frame(), {{24, 32}, {272, 3 * 24}});
  EXPECT_FALSE(title->translatesAutoresizingMaskIntoConstraints());

  // Open sides keep what the view has.
  auto badge = std::make_shared<View>(Rect{{5, 6}, {10, 10}});
  badge->pin({.width = 30});
  card->addSubview(badge);
  card->layoutIfNeeded();
  EXPECT_EQ(badge->frame(), (Rect{{5, 6}, {30, 10}}));
  badge->pin({.bottom = Pin{4}, .trailing = Pin{-2}});
  card->layoutIfNeeded();
  EXPECT_EQ(badge->frame(), (Rect{{292, 186}, {30, 10}}));
}

TEST_F(LayoutTest, SafeAreaPinsFollowEachProfileAndOrientation) {
  struct Case {
    const char* name;
    DeviceProfile profile;
    DeviceOrientation orientation;
    double width, height, safeTop, safeBottom, safeLeft;
  };
  const std::vector<Case> cases = {
      {"phone", DeviceProfile::phone(), DeviceOrientation::Portrait, 390, 844, 47, 34, 0},
      {"phone sideways", DeviceProfile::phone(), DeviceOrientation::LandscapeLeft, 844, 390, 0, 21,
       47},
      {"short phone", DeviceProfile::shortPhone(), DeviceOrientation::Portrait, 320, 568, 20, 0, 0},
      {"short phone sideways", DeviceProfile::shortPhone(), DeviceOrientation::LandscapeRight, 568,
       320, 0, 0, 0},
      {"pad", DeviceProfile::pad(), DeviceOrientation::Portrait, 820, 1180, 24, 20, 0},
      {"pad sideways", DeviceProfile::pad(), DeviceOrientation::LandscapeLeft, 1180, 820, 24, 20,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Device::Sandbox::setProfile(c.profile);
    Device::Sandbox::setOrientation(c.orientation);
    auto root = test::named("GameViewController");
    auto window = show(root);
    auto view = root->view();
    EXPECT_EQ(window->frame(), (Rect{{0, 0}, {c.width, c.height}}));
    EXPECT_EQ(view->safeAreaInsets().top, c.safeTop);
    EXPECT_EQ(view->safeAreaInsets().bottom, c.safeBottom);
    EXPECT_EQ(view->safeAreaInsets().left, c.safeLeft);

    // A native ad's container: 16 inside the safe area at the top or the bottom, 16 inside
    // the view's own sides, 250 high.
    auto top = std::make_shared<View>();
    auto bottom = std::make_shared<View>();
    view->addSubview(top);
    view->addSubview(bottom);
    top->pin({.top = Pin{16, PinAnchor::SafeArea},
              .leading = Pin{16},
              .trailing = Pin{16},
              .height = 250});
    bottom->pin({.leading = Pin{16},
                 .bottom = Pin{16, PinAnchor::SafeArea},
                 .trailing = Pin{16},
                 .height = 250});
    window->layoutIfNeeded();
    EXPECT_EQ(top->frame(), (Rect{{16, c.safeTop + 16}, {c.width - 32, 250}}));
    EXPECT_EQ(bottom->frame(),
              (Rect{{16, c.height - c.safeBottom - 16 - 250}, {c.width - 32, 250}}));
  }
}

TEST_F(LayoutTest, ViewsConvertPointsAndKnowHowFarTheSafeAreaReachesIntoThem) {
  auto root = test::named("RootViewController");
  auto window = show(root);
  auto panel = std::make_shared<View>(Rect{{10, 20}, {370, 400}});
  auto inner = std::make_shared<View>(Rect{{5, 7}, {50, 50}});
  root->view()->addSubview(panel);
  panel->addSubview(inner);

  EXPECT_EQ(inner->convertPointToView({1, 1}, nullptr), (Point{16, 28}));
  EXPECT_EQ(inner->convertPointToView({1, 1}, panel.get()), (Point{6, 8}));
  EXPECT_EQ(inner->convertPointFromView({16, 28}, window.get()), (Point{1, 1}));
  EXPECT_EQ(panel->convertRectFromView({{15, 27}, {2, 2}}, inner.get()), (Rect{{20, 34}, {2, 2}}));
  EXPECT_EQ(inner->convertRectToView({{0, 0}, {2, 2}}, nullptr), (Rect{{15, 27}, {2, 2}}));

  // The status bar area reaches 27 points into the panel, the inner view lies under it.
  EXPECT_EQ(panel->safeAreaInsets(), (EdgeInsets{27, 0, 0, 0}));
  EXPECT_EQ(inner->safeAreaInsets(), (EdgeInsets{20, 0, 0, 0}));
  EXPECT_EQ(panel->safeAreaFrame(), (Rect{{0, 27}, {370, 373}}));
  inner->removeFromSuperview();
  EXPECT_EQ(inner->safeAreaInsets(), EdgeInsets{}) << "in no window";
  EXPECT_EQ(inner->convertPointToView({1, 1}, nullptr), (Point{1, 1})) << "its own root";
}

TEST_F(LayoutTest, AButtonCentresItsTitle) {
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->setFrame({{24, 100}, {272, 44}});
  button->titleLabel()->setFont(Font::systemFontOfSize(16, FontWeight::Medium));
  button->setTitle("Confirm");
  button->layoutIfNeeded();
  expectFrame(button->titleLabel()->frame(), {{(272 - 67.2) / 2, (44 - 19.2) / 2}, {67.2, 19.2}});
  expectSize(button->sizeThatFits({0, 0}), {67.2, 19.2});
  EXPECT_EQ(button->titleLabel()->font().weight, FontWeight::Medium);
}

}  // namespace
}  // namespace orvane::platform::ui
