#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/vendors/levelplay/LPMNativeAd.h"

namespace orvane {

// The layout of an IronSource native ad: LevelPlay's native view filling this view, holding the
// icon, title, advertiser, media, body and call-to-action. The layout pass places them from fixed
// spacings; the texts take their fitted heights. The icon is fetched from its address with the
// shared URL session and set on the main queue; a failed fetch leaves it empty. Main thread.
class NativeAdView : public platform::ui::View {
 public:
  static constexpr double kSpacing = 8;
  static constexpr double kIconSide = 40;
  static constexpr double kAdvertiserGap = 4;
  static constexpr double kMediaHeight = 80;

  // initWithNativeAd:
  static std::shared_ptr<NativeAdView> make(
      const std::shared_ptr<platform::vendors::levelplay::LevelPlayNativeAd>& nativeAd);

  const std::shared_ptr<platform::vendors::levelplay::ISNativeAdView>& nativeAdView() const {
    return nativeAdView_;
  }
  const std::shared_ptr<platform::ui::ImageView>& adAppIcon() const { return adAppIcon_; }
  const std::shared_ptr<platform::ui::Label>& adTitleView() const { return adTitleView_; }
  const std::shared_ptr<platform::ui::Label>& adAdvertiserView() const { return adAdvertiserView_; }
  const std::shared_ptr<platform::ui::Label>& adBodyView() const { return adBodyView_; }
  const std::shared_ptr<platform::vendors::levelplay::LevelPlayMediaView>& adMediaView() const {
    return adMediaView_;
  }
  const std::shared_ptr<platform::ui::Button>& adCallToActionView() const {
    return adCallToActionView_;
  }

  void layoutSubviews() override;

 private:
  void setupSubviews();
  void populateWithContent(
      const std::shared_ptr<platform::vendors::levelplay::LevelPlayNativeAd>& nativeAd);
  void loadIcon(const std::string& address);

  std::shared_ptr<platform::vendors::levelplay::ISNativeAdView> nativeAdView_;
  std::shared_ptr<platform::ui::ImageView> adAppIcon_;
  std::shared_ptr<platform::ui::Label> adTitleView_;
  std::shared_ptr<platform::ui::Label> adAdvertiserView_;
  std::shared_ptr<platform::ui::Label> adBodyView_;
  std::shared_ptr<platform::vendors::levelplay::LevelPlayMediaView> adMediaView_;
  std::shared_ptr<platform::ui::Button> adCallToActionView_;
};

}  // namespace orvane
