#include "sdk/foundation/startup/AppInfoViewController.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Bundle.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagSDKInit;
constexpr double kSideInset = 16;
constexpr double kRowHeight = 24;
constexpr double kRowGap = 4;
constexpr double kButtonWidth = 64;

std::string valueText(const std::optional<std::string>& value) {
  return value && !value->empty() ? *value : "未设置";
}

std::string infoText(const char* key) {
  const std::optional<Json> value = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  if (!value || value->is_null()) return "未设置";
  return value->is_string() ? value->get<std::string>() : value->dump();
}

}  // namespace

std::string AppInfoViewController::maskedKey(const std::optional<std::string>& key) {
  if (!key || key->empty()) return "未设置";
  const std::string suffix = key->size() >= 8 ? key->substr(key->size() - 4) : "";
  return "****" + suffix + " (" + std::to_string(key->size()) + ")";
}

void AppInfoViewController::viewDidLoad() {
  setTitle("应用信息");
  view()->setBackgroundColor(platform::ui::Color::white());
  const OVConfigReader& config = OVConfigReader::sharedInstance();

  addRow("配置", true);
  addRow("应用名称: " + valueText(config.appName()));
  addRow("包名: " + valueText(config.packageName()));
  addRow("SDK版本: " + valueText(config.sdkVersion()));
  addRow("SDK应用ID: " + valueText(config.sdkAppId()));
  addRow("App Store ID: " + valueText(config.appstoreId()));
  addRow("配置文件: " + (config.isConfigLoaded() ? valueText(config.configFilePath()) : "未加载"));

  addRow("Info.plist", true);
  for (const char* key :
       {"CFBundleName", "CFBundleIdentifier", "CFBundleShortVersionString", "CFBundleVersion"}) {
    addRow(std::string(key) + ": " + infoText(key));
  }

  addRow("密钥", true);
  addRow("IronSource AppKey: " + maskedKey(config.ironSourceAppKey()));
  addRow("MAX AppKey: " + maskedKey(config.maxAppKey()));
  addRow("MAX Review Key: " + maskedKey(config.maxReviewApiKey()));
  addRow("AdMob App ID: " + maskedKey(config.googleAdApplicationIdentifier()));
  addRow("签名密钥: " + maskedKey(config.eventSignKey()));

  addRow("内购商品", true);
  const auto products = [](const std::vector<OVIAPProductConfig>& list, const char* kind,
                           AppInfoViewController& screen) {
    for (const auto& product : list) {
      screen.addProductRow(product.productId, kind, product.dollar_price);
    }
  };
  products(config.consumableProducts(), "消耗型", *this);
  products(config.nonConsumableProducts(), "非消耗型", *this);
  products(config.subscriptionProducts(), "订阅", *this);
  if (config.allIAPProductIds().empty()) addRow("无");
}

void AppInfoViewController::addRow(const std::string& text, bool heading) {
  const double width = view()->bounds().size.width - 2 * kSideInset;
  auto label = std::make_shared<platform::ui::Label>(
      platform::Rect{{kSideInset, nextTop_}, {width, kRowHeight}});
  label->setText(text);
  if (heading) label->setFont(platform::ui::Font::boldSystemFontOfSize(17));
  view()->addSubview(label);
  rows_.push_back(text);
  nextTop_ += kRowHeight + kRowGap;
}

void AppInfoViewController::addProductRow(const std::string& productId, const std::string& kind,
                                          const std::string& price) {
  const double top = nextTop_;
  addRow(productId + " (" + kind + ") $" + (price.empty() ? "-" : price));
  auto button = platform::ui::Button::buttonWithType(platform::ui::ButtonType::System);
  button->setFrame(
      {{view()->bounds().size.width - kSideInset - kButtonWidth, top}, {kButtonWidth, kRowHeight}});
  button->setTitle("购买", platform::ui::controlState::kNormal);
  button->setAccessibilityIdentifier(kBuyIdentifierPrefix + productId);
  button->addTarget([productId] { buy(productId); }, platform::ui::controlEvent::kTouchUpInside);
  view()->addSubview(button);
}

void AppInfoViewController::buy(const std::string& productId) {
  KVLogUtils::info(kTag, "[AppInfoViewController] 购买: %@", productId);
  auto& registry = platform::ClassRegistry::shared();
  if (!registry.responds(kFacadeClass, kBuySelector)) {
    KVLogUtils::warning(kTag, "[AppInfoViewController] %@ 不可用，无法购买", kFacadeClass);
    return;
  }
  registry.call(kFacadeClass, kBuySelector, {productId});
}

}  // namespace orvane
