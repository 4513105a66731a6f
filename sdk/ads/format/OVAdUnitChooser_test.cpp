/*
 * Pins down the choice between two ad units, first as slots, then as ids and labels. The slot
 * cases sit in a table that is run under both none-ready rules, so each row states two expected
 * results.
 */
#include "sdk/ads/format/OVAdUnitChooser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Slot = std::optional<OVAdUnitSlot>;
constexpr auto Primary = OVAdUnitSlot::Primary;
constexpr auto Secondary = OVAdUnitSlot::Secondary;

// The two expectations differ just in the row where neither unit is ready; in the others the
// none-ready rule must have no effect.
struct ChoiceCase {
  std::string name;
  OVAdUnitState primary;
  OVAdUnitState secondary;
  Slot whenNoneGivesPrimary;
  Slot whenNoneGivesNone;
};

TEST(OVAdUnitChooserTest, ChoosesTheReadyUnitWithTheHigherECPMTiesToThePrimary) {
  // The 9.0 beside a unit that is not ready checks that its eCPM cannot win: the ready unit is
  // chosen even at 0.0.
  const std::vector<ChoiceCase> cases = {
      {"both ready, primary higher", {true, 2.0}, {true, 1.0}, Primary, Primary},
      {"both ready, secondary higher", {true, 1.0}, {true, 1.5}, Secondary, Secondary},
      {"both ready, equal", {true, 1.0}, {true, 1.0}, Primary, Primary},
      {"both ready, no eCPM", {true, 0.0}, {true, 0.0}, Primary, Primary},
      {"only the primary ready", {true, 0.0}, {false, 9.0}, Primary, Primary},
      {"only the secondary ready", {false, 9.0}, {true, 0.0}, Secondary, Secondary},
      {"none ready", {false, 3.0}, {false, 1.0}, Primary, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OVAdUnitChooser::choose(c.primary, c.secondary), c.whenNoneGivesPrimary);
    EXPECT_EQ(OVAdUnitChooser::choose(c.primary, c.secondary, OVNoneReady::None),
              c.whenNoneGivesNone);
  }
}

TEST(OVAdUnitChooserTest, UnitIdsOfTheChoice) {
  const OVAdUnitState ready{true, 1.0};
  const OVAdUnitState notReady{false, 0.0};
  // The secondary is the ready one here, yet "p" is returned, because readiness is not consulted
  // outside dual mode.
  EXPECT_EQ(OVAdUnitChooser::chooseUnitId(false, "p", "s", notReady, ready), "p")
      << "outside dual mode the primary";
  EXPECT_EQ(OVAdUnitChooser::chooseUnitId(false, "", "s", notReady, ready), std::nullopt);
  EXPECT_EQ(OVAdUnitChooser::chooseUnitId(true, "p", "s", notReady, ready), "s");
  EXPECT_EQ(OVAdUnitChooser::chooseUnitId(true, "p", "s", notReady, notReady), "p");
  EXPECT_EQ(OVAdUnitChooser::chooseUnitId(true, "p", "s", notReady, notReady, OVNoneReady::None),
            std::nullopt);
  // The secondary is chosen but has no id; the result is empty rather than "p".
  EXPECT_EQ(OVAdUnitChooser::chooseUnitId(true, "p", "", notReady, ready), std::nullopt)
      << "a chosen unit without an id";
}

TEST(OVAdUnitChooserTest, SwitchesToTheSecondaryOnlyWhenThePrimaryIsUnusableAndItIsUsable) {
  EXPECT_TRUE(OVAdUnitChooser::shouldSwitchToSecondary(false, true));
  EXPECT_FALSE(OVAdUnitChooser::shouldSwitchToSecondary(true, true));
  EXPECT_FALSE(OVAdUnitChooser::shouldSwitchToSecondary(false, false));
  // A usable primary is kept, whatever the state of the secondary.
  EXPECT_FALSE(OVAdUnitChooser::shouldSwitchToSecondary(true, false));
}

TEST(OVAdUnitChooserTest, SourceLabels) {
  EXPECT_EQ(OVAdUnitChooser::sourceLabel(false, "p", "p", "s"), "single");
  EXPECT_EQ(OVAdUnitChooser::sourceLabel(true, "p", "p", "s"), "primary");
  EXPECT_EQ(OVAdUnitChooser::sourceLabel(true, "s", "p", "s"), "secondary");
  EXPECT_EQ(OVAdUnitChooser::sourceLabel(true, "x", "p", "s"), "unknown");
  // All three ids are empty and therefore equal, but an empty id must not be labelled "primary".
  EXPECT_EQ(OVAdUnitChooser::sourceLabel(true, "", "", ""), "unknown") << "no id matches none";
  // When both slots share one id, the primary is compared first and wins.
  EXPECT_EQ(OVAdUnitChooser::sourceLabel(true, "same", "same", "same"), "primary");
}

}  // namespace
}  // namespace orvane
