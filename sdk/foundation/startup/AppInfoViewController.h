#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace orvane {

// The debug screen of the application's set-up: the configuration's values, facts of the
// information list, the keys (masked: their length and at most their last four characters) and
// the configured products, each with a buy button that asks the facade (by the name
// "OrvaneSDKPublic", "-launchInAppPurchase:") to buy it. Main thread.
class AppInfoViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kFacadeClass = "OrvaneSDKPublic";
  static constexpr const char* kBuySelector = "-launchInAppPurchase:";
  static constexpr const char* kBuyIdentifierPrefix = "buy.";

  std::string className() const override { return "AppInfoViewController"; }

  // "未设置" for none or empty; else "****" with the last four characters when the key has at
  // least eight, and the length: "****abcd (16)", "**** (5)".
  static std::string maskedKey(const std::optional<std::string>& key);
  // The rows' texts, in order (section titles included).
  const std::vector<std::string>& rowTexts() const { return rows_; }

 protected:
  void viewDidLoad() override;

 private:
  void addRow(const std::string& text, bool heading = false);
  void addProductRow(const std::string& productId, const std::string& kind,
                     const std::string& price);
  static void buy(const std::string& productId);

  std::vector<std::string> rows_;
  double nextTop_ = 16;
};

}  // namespace orvane
