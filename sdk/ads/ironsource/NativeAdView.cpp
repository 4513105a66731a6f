/*
 * Builds a native ad view in two steps, creating the empty subviews first and then filling them
 * from the ad, and leaves all placement to the layout pass. The icon image comes later, through a
 * fetch that holds the icon view weakly. Layout computes each frame from the ones placed before
 * it, so the order of its statements matters.
 */
#include "sdk/ads/ironsource/NativeAdView.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/system/URL.h"
#include "platform/system/URLSession.h"

namespace orvane {

namespace {

using platform::Rect;
using platform::Size;
using platform::ui::Font;

// Height limit for measuring: the width is fixed and the height is left free.
constexpr double kUnbounded = std::numeric_limits<double>::max();

double fittedHeight(const platform::ui::View& view, double width) {
  return view.sizeThatFits(Size{width, kUnbounded}).height;
}

}  // namespace

// The subviews must exist before the ad is written into them. A null ad still yields a view, with
// its texts, icon and media left empty.
std::shared_ptr<NativeAdView> NativeAdView::make(
    const std::shared_ptr<platform::vendors::levelplay::LevelPlayNativeAd>& nativeAd) {
  auto view = std::make_shared<NativeAdView>();
  view->setupSubviews();
  view->populateWithContent(nativeAd);
  return view;
}

void NativeAdView::setupSubviews() {
  nativeAdView_ = std::make_shared<platform::vendors::levelplay::ISNativeAdView>();
  adAppIcon_ = std::make_shared<platform::ui::ImageView>();
  adTitleView_ = std::make_shared<platform::ui::Label>();
  adTitleView_->setFont(Font::boldSystemFontOfSize(16));
  adAdvertiserView_ = std::make_shared<platform::ui::Label>();
  adAdvertiserView_->setFont(Font::systemFontOfSize(12));
  adAdvertiserView_->setTextColor(platform::ui::Color{0.5, 0.5, 0.5, 1});
  adBodyView_ = std::make_shared<platform::ui::Label>();
  adBodyView_->setFont(Font::systemFontOfSize(14));
  adBodyView_->setNumberOfLines(2);
  adMediaView_ = std::make_shared<platform::vendors::levelplay::LevelPlayMediaView>();
  adCallToActionView_ = platform::ui::Button::buttonWithType(platform::ui::ButtonType::System);
  adCallToActionView_->titleLabel()->setFont(Font::boldSystemFontOfSize(14));
  addSubview(nativeAdView_);
  // Naming the base pointer type in the list lets views of different classes share one loop.
  for (const std::shared_ptr<platform::ui::View>& asset :
       std::initializer_list<std::shared_ptr<platform::ui::View>>{
           adAppIcon_, adTitleView_, adAdvertiserView_, adBodyView_, adMediaView_,
           adCallToActionView_}) {
    nativeAdView_->addSubview(asset);
  }
}

void NativeAdView::populateWithContent(
    const std::shared_ptr<platform::vendors::levelplay::LevelPlayNativeAd>& nativeAd) {
  if (!nativeAd) return;
  adTitleView_->setText(nativeAd->title());
  adAdvertiserView_->setText(nativeAd->advertiser());
  adBodyView_->setText(nativeAd->body());
  adCallToActionView_->setTitle(nativeAd->callToAction());
  // With interaction off the button takes no touches itself, so a tap on it goes to the ad view
  // that holds it.
  adCallToActionView_->setUserInteractionEnabled(false);
  nativeAdView_->registerNativeAdViews(nativeAd);
  if (nativeAd->iconURL() && !nativeAd->iconURL()->empty()) loadIcon(*nativeAd->iconURL());
}

void NativeAdView::loadIcon(const std::string& address) {
  auto url = platform::URL::withString(address);
  if (!url) return;
  // The request must not keep the icon view alive. If the view is gone when the block runs, the
  // lock fails and the image is dropped.
  std::weak_ptr<platform::ui::ImageView> icon = adAppIcon_;
  auto task = platform::URLSession::sharedSession().dataTaskWithURL(
      *url, [icon, address](const std::optional<std::string>& data,
                            const std::optional<platform::HTTPURLResponse>&,
                            const std::optional<Error>& error) {
        // Only a body that arrived makes an image; anything else leaves the icon empty.
        if (error || !data || data->empty()) return;
        platform::ui::Image image{address, {kIconSide, kIconSide}, 1};
        platform::dispatch::mainQueue().async([icon, image] {
          if (auto view = icon.lock()) view->setImage(image);
        });
      });
  // A data task is created suspended, so without this call nothing would be fetched.
  task->resume();
}

void NativeAdView::layoutSubviews() {
  View::layoutSubviews();
  const Rect all = bounds();
  nativeAdView_->setFrame(all);
  const double width = all.width();
  adAppIcon_->setFrame(Rect{{kSpacing, kSpacing}, {kIconSide, kIconSide}});

  const double textX = adAppIcon_->frame().maxX() + kSpacing;
  // At width 320, textX is 8 + 40 + 8 = 56 and the texts get 320 - 56 - 8 = 256. At width 50 the
  // result would be -14, which the clamp turns into 0.
  const double textWidth = std::max(0.0, width - textX - kSpacing);
  adTitleView_->setFrame(
      Rect{{textX, kSpacing}, {textWidth, fittedHeight(*adTitleView_, textWidth)}});
  // Reads the title's frame, so the title must be placed first: a title 20 high ends at 28 and the
  // advertiser starts at 32.
  adAdvertiserView_->setFrame(Rect{{textX, adTitleView_->frame().maxY() + kAdvertiserGap},
                                   {textWidth, fittedHeight(*adAdvertiserView_, textWidth)}});

  const double innerWidth = std::max(0.0, width - 2 * kSpacing);
  // Hangs from the icon and not from the texts: it starts at 8 + 40 + 8 = 56 and ends at 136,
  // putting the body at 144.
  adMediaView_->setFrame(
      Rect{{kSpacing, adAppIcon_->frame().maxY() + kSpacing}, {innerWidth, kMediaHeight}});
  adBodyView_->setFrame(Rect{{kSpacing, adMediaView_->frame().maxY() + kSpacing},
                             {innerWidth, fittedHeight(*adBodyView_, innerWidth)}});

  // Centred, from below the body down to the bottom spacing: the two vertical pins win over the
  // button's own height.
  const Size fitted = adCallToActionView_->sizeThatFits(Size{innerWidth, kUnbounded});
  const double buttonWidth = std::min(fitted.width, innerWidth);
  const double buttonTop = adBodyView_->frame().maxY() + kSpacing;
  // In a view 300 high with the body ending at 178, the button starts at 186 and gets 300 - 8 -
  // 186 = 106. A view too short for it gives 0, not a negative height.
  const double buttonHeight = std::max(0.0, all.height() - kSpacing - buttonTop);
  adCallToActionView_->setFrame(
      Rect{{(width - buttonWidth) / 2, buttonTop}, {buttonWidth, buttonHeight}});
}

}  // namespace orvane
