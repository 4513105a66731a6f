#include "sdk/analytics/notice/OVVersionTipAnnouncementView.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/base/format.h"
#include "sdk/foundation/config/OVConfigReader.h"

namespace orvane {

namespace {

namespace ui = platform::ui;
using platform::Rect;
using platform::Size;

double clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

// The fitted height of a label's text within `width`.
double fittedHeight(const ui::Label& label, double width) {
  return std::ceil(label.sizeThatFits({width, std::numeric_limits<double>::infinity()}).height);
}

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t start = text.find_first_not_of(blanks);
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// Today in the medium date style of the first preferred language (else the current locale), in
// the device's zone, without the time.
std::string todayText() {
  const platform::Locale current = platform::Locale::current();
  icu::Locale locale(current.localeIdentifier().c_str());
  if (!current.preferredLanguages().empty()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale preferred =
        icu::Locale::forLanguageTag(current.preferredLanguages().front(), status);
    if (U_SUCCESS(status) && !preferred.isBogus()) locale = preferred;
  }
  // A zone in the locale keeps ICU from consulting its own default while it builds.
  UErrorCode status = U_ZERO_ERROR;
  locale.setKeywordValue("timezone", "Etc/UTC", status);
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
  if (!format) return "";
  format->adoptTimeZone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(current.timeZoneIdentifier())));
  icu::UnicodeString text;
  format->format(static_cast<UDate>(platform::Clock::nowMillis()), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

ui::Font heavy(double size) { return ui::Font::systemFontOfSize(size, ui::FontWeight::Heavy); }

}  // namespace

bool OVVersionTipUsesChinese() {
  const platform::Locale current = platform::Locale::current();
  const auto& languages = current.preferredLanguages();
  std::string first = languages.empty() ? "" : asciiLowercased(languages.front());
  if (first.empty()) first = "en";
  return first.rfind("zh", 0) == 0;
}

std::string OVVersionTipDisplayVersion(const std::optional<std::string>& appVersion) {
  std::string version = trimmed(appVersion.value_or(""));
  if (!version.empty() && (version[0] == 'v' || version[0] == 'V')) version.erase(0, 1);
  return version.empty() ? "1.0.0" : version;
}

std::shared_ptr<OVVersionTipAnnouncementView> OVVersionTipAnnouncementView::make(
    std::string message) {
  auto view = std::make_shared<OVVersionTipAnnouncementView>(Token{}, std::move(message));
  view->build();
  return view;
}

OVVersionTipAnnouncementView::OVVersionTipAnnouncementView(Token, std::string message)
    : announcementMessage_(std::move(message)) {}

void OVVersionTipAnnouncementView::build() {
  const bool chinese = OVVersionTipUsesChinese();
  setBackgroundColor(ui::Color{0, 0.03, 0.08, 0.62});
  setAlpha(0);

  panelView_ = std::make_shared<ui::View>();
  panelView_->setCornerRadius(18);
  panelView_->setClipsToBounds(true);
  panelView_->setBorder({1, ui::Color{0.47, 0.65, 0.9, 0.55}});
  panelGradientLayer_ = ui::GradientLayer::layer();
  panelGradientLayer_->setColors({ui::Color{0.17, 0.29, 0.43, 0.98},
                                  ui::Color{0.1, 0.18, 0.29, 0.98},
                                  ui::Color{0.06, 0.12, 0.22, 0.98}});
  panelGradientLayer_->setStartPoint({0, 0});
  panelGradientLayer_->setEndPoint({1, 1});
  panelView_->insertSublayer(panelGradientLayer_, 0);
  addSubview(panelView_);

  headerView_ = std::make_shared<ui::View>();
  headerView_->setBackgroundColor(ui::Color{0.08, 0.16, 0.27, 0.25});
  panelView_->addSubview(headerView_);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setText(chinese ? "游戏公告" : "Game Announcement");
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setTextColor(ui::Color{0.93, 0.97, 1, 1});
  titleLabel_->setFont(heavy(24));
  titleLabel_->setNumberOfLines(2);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_->setMinimumScaleFactor(0.35);
  headerView_->addSubview(titleLabel_);

  closeButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
  closeButton_->setTitle("✕");
  closeButton_->setTitleColor(ui::Color{0.72, 0.81, 0.96, 0.95});
  closeButton_->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(20));
  closeButton_->setAccessibilityLabel(chinese ? "关闭公告" : "Close announcement");
  closeButton_->addTarget(
      [weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<OVVersionTipAnnouncementView>(weak.lock())) {
          self->dismiss();
        }
      },
      ui::controlEvent::kTouchUpInside);
  headerView_->addSubview(closeButton_);

  rightPane_ = std::make_shared<ui::View>();
  rightPane_->setBackgroundColor(ui::Color{0.07, 0.14, 0.24, 0.35});
  rightPane_->setCornerRadius(12);
  rightPane_->setClipsToBounds(true);
  panelView_->addSubview(rightPane_);

  const std::string version =
      OVVersionTipDisplayVersion(OVConfigReader::sharedInstance().appVersion());
  rightTitleLabel_ = std::make_shared<ui::Label>();
  rightTitleLabel_->setText(chinese
                                ? format("v%@ 版本更新公告（%@）", version, todayText())
                                : format("v%@ Version Update Notice (%@)", version, todayText()));
  rightTitleLabel_->setTextColor(ui::Color{0.95, 0.98, 1, 1});
  rightTitleLabel_->setFont(heavy(18));
  rightTitleLabel_->setNumberOfLines(0);
  rightTitleLabel_->setAdjustsFontSizeToFitWidth(true);
  rightTitleLabel_->setMinimumScaleFactor(0.6);
  rightPane_->addSubview(rightTitleLabel_);

  messageTextView_ = std::make_shared<ui::TextView>();
  messageTextView_->setText(announcementMessage_);
  messageTextView_->setEditable(false);
  messageTextView_->setSelectable(true);
  messageTextView_->setScrollEnabled(true);
  messageTextView_->setBackgroundColor(ui::Color::clear());
  messageTextView_->setTextColor(ui::Color{0.91, 0.95, 1, 1});
  messageTextView_->setFont(ui::Font::systemFontOfSize(17, ui::FontWeight::Semibold));
  messageTextView_->setTextContainerInset({});
  messageTextView_->setLineFragmentPadding(0);
  rightPane_->addSubview(messageTextView_);
}

void OVVersionTipAnnouncementView::layoutSubviews() {
  const double W = frame().width();
  const double H = frame().height();
  const double height = clamp(H - 110, 300, 500);
  const double width = clamp(W - 32, 300, 1040);
  panelView_->setFrame({{(W - width) / 2, (H - height) / 2}, {width, height}});
  panelGradientLayer_->setFrame(panelView_->bounds());

  titleLabel_->setFont(heavy(clamp(0.065 * width, 24, 42)));
  rightTitleLabel_->setFont(heavy(clamp(0.032 * width, 18, 24)));

  const double header = clamp(fittedHeight(*titleLabel_, std::max(width - 96, 80.0)) + 18, 54, 96);
  headerView_->setFrame({{0, 0}, {width, header}});
  const double closeX = width - 52;
  closeButton_->setFrame({{closeX, std::max((header - 40) / 2, 8.0)}, {44, 40}});
  const double titleWidth = std::max(closeX - 28, 80.0);
  const double titleHeight =
      std::min(std::max(fittedHeight(*titleLabel_, titleWidth), 28.0), header - 12);
  titleLabel_->setFrame({{16, (header - titleHeight) / 2}, {titleWidth, titleHeight}});

  const double paneTop = header + 10;
  const double paneWidth = width - 24;
  const double paneHeight = std::max(0.0, height - 12 - paneTop);
  rightPane_->setFrame({{12, paneTop}, {paneWidth, paneHeight}});
  const double rightWidth = paneWidth - 28;
  const double rightHeight = std::min(std::max(fittedHeight(*rightTitleLabel_, rightWidth), 34.0),
                                      std::min(0.4 * paneHeight, 100.0));
  rightTitleLabel_->setFrame({{14, 14}, {rightWidth, rightHeight}});
  const double rightBottom = 14 + rightHeight;
  messageTextView_->setFrame(
      {{14, rightBottom + 10}, {rightWidth, std::max(paneHeight - 14 - rightBottom - 10, 30.0)}});
  View::layoutSubviews();
}

void OVVersionTipAnnouncementView::presentInWindow(const std::shared_ptr<ui::View>& window) {
  if (!window) return;
  setFrame(window->bounds());
  layoutIfNeeded();
  panelView_->setTransform(ui::Transform::scale(0.96, 0.96));
  window->addSubview(weak_from_this().lock());
  View::animateWithDuration(kPresentDuration, [this] {
    setAlpha(1);
    panelView_->setTransform(ui::Transform::identity());
  });
}

void OVVersionTipAnnouncementView::dismiss() {
  View::animateWithDuration(
      kDismissDuration, [this] { setAlpha(0); },
      [weak = weak_from_this()](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

}  // namespace orvane
