#include "sdk/analytics/notice/OVVersionTipAnnouncementView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Locale.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TouchSandbox.h"
#include "testing/support/BundleTestSupport.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

namespace ui = platform::ui;
using platform::Rect;

class OVVersionTipAnnouncementViewTest : public ui::test::UITest {
 protected:
  void version(const std::string& text) {
    test::installMainBundle(env.dataDirectory() / "bundle", {{"CFBundleShortVersionString", text}});
  }
  static void chinese() {
    platform::Locale::setCurrent(platform::Locale("zh_CN", "Asia/Shanghai", {"zh-Hans-CN"}));
  }
  static std::shared_ptr<OVVersionTipAnnouncementView> laidOut(double width, double height) {
    auto view = OVVersionTipAnnouncementView::make("message");
    view->setFrame({{0, 0}, {width, height}});
    view->layoutIfNeeded();
    return view;
  }
};

TEST_F(OVVersionTipAnnouncementViewTest, TheVersionRule) {
  struct Case {
    std::optional<std::string> version;
    const char* shown;
  };
  const std::vector<Case> cases = {{"2.3.1", "2.3.1"}, {"v2.3.1", "2.3.1"},    {" V3.0 ", "3.0"},
                                   {"vv1", "v1"},      {"v", "1.0.0"},         {"  ", "1.0.0"},
                                   {"", "1.0.0"},      {std::nullopt, "1.0.0"}};
  for (const auto& c : cases) EXPECT_EQ(OVVersionTipDisplayVersion(c.version), c.shown);
}

TEST_F(OVVersionTipAnnouncementViewTest, TheLanguageRule) {
  struct Case {
    std::vector<std::string> languages;
    const char* locale;
    bool chinese;
  };
  const std::vector<Case> cases = {{{"zh-Hans-CN", "en-US"}, "en_US", true},
                                   {{"ZH-Hant"}, "en_US", true},
                                   {{"en-US", "zh-Hans"}, "zh_CN", false},
                                   {{}, "zh_CN", true},
                                   {{}, "en_US", false}};
  for (const auto& c : cases) {
    platform::Locale::setCurrent(platform::Locale(c.locale, "Asia/Shanghai", c.languages));
    EXPECT_EQ(OVVersionTipUsesChinese(), c.chinese) << c.locale;
  }
}

TEST_F(OVVersionTipAnnouncementViewTest, EnglishTitlesWithASingleV) {
  version("v2.3.1");
  auto view = OVVersionTipAnnouncementView::make("Bug fixes");
  EXPECT_EQ(view->titleLabel()->text(), "Game Announcement");
  EXPECT_EQ(view->rightTitleLabel()->text(), "v2.3.1 Version Update Notice (Jan 1, 2026)");
  EXPECT_EQ(view->closeButton()->accessibilityLabel(), "Close announcement");
  EXPECT_EQ(view->closeButton()->currentTitle(), "✕");
  EXPECT_EQ(view->messageTextView()->text(), "Bug fixes");
}

TEST_F(OVVersionTipAnnouncementViewTest, ChineseTitles) {
  chinese();
  auto view = OVVersionTipAnnouncementView::make("修复问题");
  EXPECT_EQ(view->titleLabel()->text(), "游戏公告");
  EXPECT_EQ(view->rightTitleLabel()->text(), "v1.0.0 版本更新公告（2026年1月1日）");
  EXPECT_EQ(view->closeButton()->accessibilityLabel(), "关闭公告");
}

TEST_F(OVVersionTipAnnouncementViewTest, TheDateIsTodayInTheDevicesZone) {
  env.advance(std::chrono::hours(16));  // 2026-01-02 00:00 in Shanghai, still the 1st in UTC
  auto view = OVVersionTipAnnouncementView::make("x");
  EXPECT_EQ(view->rightTitleLabel()->text(), "v1.0.0 Version Update Notice (Jan 2, 2026)");
}

TEST_F(OVVersionTipAnnouncementViewTest, Looks) {
  auto view = OVVersionTipAnnouncementView::make("x");
  EXPECT_EQ(view->backgroundColor(), (ui::Color{0, 0.03, 0.08, 0.62}));
  EXPECT_EQ(view->alpha(), 0);
  auto panel = view->panelView();
  EXPECT_EQ(panel->cornerRadius(), 18);
  EXPECT_TRUE(panel->clipsToBounds());
  EXPECT_EQ(panel->border(), (ui::Border{1, {0.47, 0.65, 0.9, 0.55}}));
  ASSERT_EQ(panel->sublayers().size(), 1u);
  auto gradient = view->panelGradientLayer();
  EXPECT_EQ(panel->sublayers()[0], gradient);
  EXPECT_EQ(gradient->startPoint(), (platform::Point{0, 0}));
  EXPECT_EQ(gradient->endPoint(), (platform::Point{1, 1}));
  EXPECT_EQ(gradient->colors(),
            (std::vector<ui::Color>{
                {0.17, 0.29, 0.43, 0.98}, {0.1, 0.18, 0.29, 0.98}, {0.06, 0.12, 0.22, 0.98}}));
  EXPECT_EQ(view->headerView()->backgroundColor(), (ui::Color{0.08, 0.16, 0.27, 0.25}));
  auto title = view->titleLabel();
  EXPECT_EQ(title->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(title->textColor(), (ui::Color{0.93, 0.97, 1, 1}));
  EXPECT_EQ(title->numberOfLines(), 2);
  EXPECT_TRUE(title->adjustsFontSizeToFitWidth());
  EXPECT_EQ(title->minimumScaleFactor(), 0.35);
  auto close = view->closeButton();
  EXPECT_EQ(close->buttonType(), ui::ButtonType::System);
  EXPECT_EQ(close->titleColorForState(ui::controlState::kNormal),
            (ui::Color{0.72, 0.81, 0.96, 0.95}));
  EXPECT_EQ(close->titleLabel()->font(), ui::Font::boldSystemFontOfSize(20));
  auto pane = view->rightPane();
  EXPECT_EQ(pane->backgroundColor(), (ui::Color{0.07, 0.14, 0.24, 0.35}));
  EXPECT_EQ(pane->cornerRadius(), 12);
  EXPECT_TRUE(pane->clipsToBounds());
  auto right = view->rightTitleLabel();
  EXPECT_EQ(right->textColor(), (ui::Color{0.95, 0.98, 1, 1}));
  EXPECT_EQ(right->numberOfLines(), 0);
  EXPECT_EQ(right->minimumScaleFactor(), 0.6);
  auto text = view->messageTextView();
  EXPECT_FALSE(text->isEditable());
  EXPECT_TRUE(text->isSelectable());
  EXPECT_TRUE(text->isScrollEnabled());
  EXPECT_EQ(text->backgroundColor(), ui::Color::clear());
  EXPECT_EQ(text->textColor(), (ui::Color{0.91, 0.95, 1, 1}));
  EXPECT_EQ(text->font(), ui::Font::systemFontOfSize(17, ui::FontWeight::Semibold));
  EXPECT_EQ(text->textContainerInset(), (platform::EdgeInsets{}));
  EXPECT_EQ(text->lineFragmentPadding(), 0);
}

TEST_F(OVVersionTipAnnouncementViewTest, LayoutOnAPhone) {
  // 390 x 844: the panel is 358 wide and 500 high (its ceiling).
  auto view = laidOut(390, 844);
  EXPECT_EQ(view->panelView()->frame(), (Rect{{16, 172}, {358, 500}}));
  EXPECT_EQ(view->panelGradientLayer()->frame(), (Rect{{0, 0}, {358, 500}}));
  EXPECT_EQ(view->titleLabel()->font().pointSize, 24) << "0.065 x 358 is below the floor";
  EXPECT_EQ(view->titleLabel()->font().weight, ui::FontWeight::Heavy);
  EXPECT_EQ(view->rightTitleLabel()->font().pointSize, 18);
  // One line of 24-point title (29 high) + 18 is below the header's floor of 54.
  EXPECT_EQ(view->headerView()->frame(), (Rect{{0, 0}, {358, 54}}));
  EXPECT_EQ(view->closeButton()->frame(), (Rect{{306, 8}, {44, 40}}));
  EXPECT_EQ(view->titleLabel()->frame(), (Rect{{16, 12.5}, {278, 29}}));
  EXPECT_EQ(view->rightPane()->frame(), (Rect{{12, 64}, {334, 424}}));
  // "v1.0.0 Version Update Notice" fills a 306-point line of 18-point text; the date wraps.
  EXPECT_EQ(view->rightTitleLabel()->frame(), (Rect{{14, 14}, {306, 44}}));
  EXPECT_EQ(view->messageTextView()->frame(), (Rect{{14, 68}, {306, 342}}));
}

TEST_F(OVVersionTipAnnouncementViewTest, ThePanelAtItsClamps) {
  struct Case {
    double width;
    double height;
    Rect panel;
    double titleSize;
    double rightTitleSize;
  };
  const std::vector<Case> cases = {
      {320, 400, {{10, 50}, {300, 300}}, 24, 18},       // both floors
      {332, 410, {{16, 55}, {300, 300}}, 24, 18},       // exactly at the floors
      {333, 411, {{16, 55}, {301, 301}}, 24, 18},       // just above them
      {1072, 610, {{16, 55}, {1040, 500}}, 42, 24},     // exactly at the ceilings
      {1400, 900, {{180, 200}, {1040, 500}}, 42, 24},   // above them
      {500, 500, {{16, 55}, {468, 390}}, 30.42, 18},    // between: 0.065 x 468
      {700, 700, {{16, 100}, {668, 500}}, 42, 21.376},  // 0.032 x 668
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    auto view = laidOut(c.width, c.height);
    EXPECT_EQ(view->panelView()->frame(), c.panel);
    EXPECT_DOUBLE_EQ(view->titleLabel()->font().pointSize, c.titleSize);
    EXPECT_DOUBLE_EQ(view->rightTitleLabel()->font().pointSize, c.rightTitleSize);
  }
}

TEST_F(OVVersionTipAnnouncementViewTest, TheHeaderAndThePaneAtTheirClamps) {
  // A wide panel: a 42-point title on one line gives 51 + 18 = 69.
  auto wide = laidOut(1400, 900);
  EXPECT_EQ(wide->headerView()->frame().height(), 69);
  EXPECT_EQ(wide->closeButton()->frame(), (Rect{{988, 14.5}, {44, 40}}));
  EXPECT_EQ(wide->titleLabel()->frame(), (Rect{{16, 9}, {960, 51}}));

  // A long Chinese title on a narrow panel: two lines reach the header's ceiling of 96.
  chinese();
  auto view = OVVersionTipAnnouncementView::make("x");
  view->titleLabel()->setText("游戏公告游戏公告游戏公告游戏公告游戏公告");
  view->setFrame({{0, 0}, {320, 400}});
  view->layoutIfNeeded();
  // 300 wide: 24-point text fits 14 characters in 204 points; two lines are 58 high, + 18 = 76.
  EXPECT_EQ(view->headerView()->frame().height(), 76);
  EXPECT_EQ(view->titleLabel()->frame().height(), 58);
  // The short pane keeps its message at least 30 high and the title at most 0.4 of it.
  const double pane = view->rightPane()->frame().height();
  EXPECT_EQ(pane, 300 - 12 - (76 + 10));
  EXPECT_LE(view->rightTitleLabel()->frame().height(), 0.4 * pane);
  EXPECT_GE(view->messageTextView()->frame().height(), 30);
}

TEST_F(OVVersionTipAnnouncementViewTest, PresentingAndClosing) {
  auto root = ui::test::named("RootViewController");
  auto window = show(root);
  auto view = OVVersionTipAnnouncementView::make("Bug fixes");
  ui::AnimationLog::clear();
  view->presentInWindow(window);
  EXPECT_EQ(view->superview(), window);
  EXPECT_EQ(view->frame(), window->bounds());
  EXPECT_EQ(view->alpha(), 1);
  EXPECT_TRUE(view->panelView()->transform().isIdentity());
  ASSERT_EQ(ui::AnimationLog::animations().size(), 1u);
  EXPECT_EQ(ui::AnimationLog::animations()[0].duration, 0.28);

  ASSERT_TRUE(ui::TouchSandbox::tapText("✕"));
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(ui::AnimationLog::animations().back().duration, 0.2);
  EXPECT_EQ(view->superview(), window) << "removed after the fade";
  env.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(view->superview(), nullptr);
}

}  // namespace
}  // namespace orvane
