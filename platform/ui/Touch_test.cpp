#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/ui/ApplicationClass.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/ViewTree.h"
#include "platform/ui/Window.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using Phases = std::vector<TouchPhase>;
using States = std::vector<GestureRecognizerState>;

// A window that takes touches on one view only, and lets every other touch through to the
// windows below.
class PassthroughWindow : public Window {
 public:
  std::weak_ptr<View> hitTestView;

  std::shared_ptr<View> hitTest(const Point& point) override {
    auto target = hitTestView.lock();
    if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled() || !target) return nullptr;
    const Point local = target->convertPointFromView(point, this);
    if (!target->pointInside(local)) return nullptr;
    auto hit = target->hitTest(local);
    return hit ? hit : target;
  }
};

class TouchTest : public test::UITest {
 protected:
  void SetUp() override {
    game = test::named("GameViewController");
    gameWindow = show(game);
    gameView = game->view();
  }

  std::shared_ptr<Button> addButton(const std::shared_ptr<View>& parent, const char* title,
                                    const Rect& frame) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->addTarget([this, title] { taps.push_back(title); }, controlEvent::kTouchUpInside);
    parent->addSubview(button);
    return button;
  }

  std::shared_ptr<test::NamedController> game;
  std::shared_ptr<Window> gameWindow;
  std::shared_ptr<View> gameView;
  std::vector<std::string> taps;
};

TEST_F(TouchTest, TouchesGoToTheFrontWindowThatTakesThem) {
  auto alertRoot = test::named("AlertViewController");
  auto alertWindow = show(alertRoot, Window::kLevelAlert);
  auto alertBox = std::make_shared<View>(Rect{{50, 300}, {290, 200}});
  alertRoot->view()->addSubview(alertBox);

  // The alert window covers the screen, so it takes every touch while it can.
  EXPECT_EQ(ApplicationWindows::hitTest({100, 400}), alertBox);
  EXPECT_EQ(ApplicationWindows::hitTest({10, 10}), alertRoot->view());

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> throughs = {
      {"hidden", [&] { alertWindow->setHidden(true); }},
      {"transparent", [&] { alertWindow->setAlpha(0.005); }},
      {"not interactive", [&] { alertWindow->setUserInteractionEnabled(false); }},
  };
  for (const auto& c : throughs) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(ApplicationWindows::hitTest({100, 400}), gameView);
    alertWindow->setHidden(false);
    alertWindow->setAlpha(1);
    alertWindow->setUserInteractionEnabled(true);
  }

  // Off every window: nothing.
  EXPECT_EQ(ApplicationWindows::hitTest({-5, 10}), nullptr);
}

TEST_F(TouchTest, APassThroughWindowTakesTouchesOnItsViewOnly) {
  auto floating = std::make_shared<PassthroughWindow>();
  floating->setWindowLevel(Window::kLevelStatusBar + 1);
  floating->setRootViewController(test::named("FloatingViewController"));
  auto button = addButton(floating->rootViewController()->view(), "📊", {{322, 506}, {56, 56}});
  floating->hitTestView = button;
  floating->setHidden(false);
  auto behind = addButton(gameView, "Play", {{300, 480}, {90, 100}});

  EXPECT_EQ(ApplicationWindows::hitTest({350, 534}), button);
  EXPECT_EQ(ApplicationWindows::hitTest({310, 490}), behind) << "beside the button";
  EXPECT_EQ(ApplicationWindows::hitTest({20, 20}), gameView);

  TouchSandbox::tap({350, 534});
  TouchSandbox::tap({310, 490});
  floating->setHidden(true);
  TouchSandbox::tap({350, 534});
  EXPECT_EQ(taps, (std::vector<std::string>{"📊", "Play", "Play"}));
}

TEST_F(TouchTest, ATapReachesAButtonFoundByItsTitle) {
  auto confirm = addButton(gameView, "Confirm", {{24, 600}, {342, 44}});
  confirm->setAccessibilityIdentifier("confirm");
  std::vector<std::string> events;
  confirm->addTarget([&] { events.push_back("down"); }, controlEvent::kTouchDown);
  confirm->addTarget([&] { events.push_back("up outside"); }, controlEvent::kTouchUpOutside);

  EXPECT_EQ(ViewTree::findText("Confirm"), confirm);
  EXPECT_TRUE(TouchSandbox::tapText("Confirm"));
  EXPECT_TRUE(TouchSandbox::tapIdentifier("confirm"));
  EXPECT_FALSE(TouchSandbox::tapText("Cancel"));
  EXPECT_EQ(taps, (std::vector<std::string>{"Confirm", "Confirm"}));

  // Lifted outside: no action; while the finger is down the button is highlighted.
  TouchSandbox::touch(TouchPhase::Began, {30, 620});
  EXPECT_TRUE(confirm->isHighlighted());
  TouchSandbox::touch(TouchPhase::Moved, {30, 700});
  EXPECT_FALSE(confirm->isHighlighted());
  TouchSandbox::touch(TouchPhase::Ended, {30, 700});
  EXPECT_EQ(taps.size(), 2u);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "down", "down", "up outside"}));

  // Disabled, the touch goes to the view behind it.
  confirm->setEnabled(false);
  EXPECT_EQ(ApplicationWindows::hitTest({30, 620}), gameView);
  TouchSandbox::tap(confirm);
  EXPECT_EQ(taps.size(), 2u);
}

TEST_F(TouchTest, AReplacedSendEventKeepsTheDispatchAndSeesEveryPhase) {
  addButton(gameView, "Start", {{100, 100}, {100, 50}});
  EXPECT_EQ(ClassRegistry::instance<ApplicationClass>("UIApplication"), nullptr)
      << "not registered: nothing can be replaced";

  registerClasses(ClassRegistry::shared());
  auto application = ClassRegistry::instance<ApplicationClass>(ApplicationClass::kClassName);
  ASSERT_TRUE(application);
  EXPECT_TRUE(ClassRegistry::shared().responds("UIApplication", "-sendEvent:"));
  Phases seen;
  ApplicationClass::SendEventImplementation kept;
  kept = application->exchangeSendEventImplementation([&](const Event& event) {
    kept(event);
    EXPECT_EQ(taps.size(), seen.empty() ? 0u : 1u) << "the kept dispatch runs first";
    for (const auto& touch : event.allTouches()) seen.push_back(touch.phase);
  });

  TouchSandbox::tapText("Start");
  TouchSandbox::touch(TouchPhase::Began, {5, 5}, 2);
  TouchSandbox::touch(TouchPhase::Stationary, {5, 5}, 2);
  TouchSandbox::touch(TouchPhase::Cancelled, {5, 5}, 2);
  TouchSandbox::send(Event{EventType::Motion, 0, {}});
  EXPECT_EQ(taps, (std::vector<std::string>{"Start"}));
  EXPECT_EQ(seen, (Phases{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                          TouchPhase::Stationary, TouchPhase::Cancelled}));

  // Putting the kept one back.
  application->exchangeSendEventImplementation(nullptr);
  TouchSandbox::tapText("Start");
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(taps.size(), 2u);
}

TEST_F(TouchTest, APanMovesItsViewAndTakesTheTouchFromTheButton) {
  auto button = addButton(gameView, "📊", {{322, 506}, {56, 56}});
  States states;
  std::vector<Point> translations;
  Point start;
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& recognizer) {
    auto& gesture = static_cast<PanGestureRecognizer&>(recognizer);
    states.push_back(gesture.state());
    const Point t = gesture.translationInView(gameView.get());
    translations.push_back(t);
    if (gesture.state() == GestureRecognizerState::Began) start = button->center();
    button->setCenter({start.x + t.x, start.y + t.y});
  });
  button->addGestureRecognizer(pan);
  EXPECT_EQ(pan->view(), button);

  // A tap is no drag: the button's action runs, the pan fails.
  TouchSandbox::tap(button);
  EXPECT_EQ(taps.size(), 1u);
  EXPECT_EQ(pan->state(), GestureRecognizerState::Failed);
  EXPECT_TRUE(states.empty());

  // Four moves of 25 points up and left: the first already passes the hysteresis.
  TouchSandbox::drag(button, {-100, -100}, 4);
  EXPECT_EQ(states, (States{GestureRecognizerState::Began, GestureRecognizerState::Changed,
                            GestureRecognizerState::Changed, GestureRecognizerState::Changed,
                            GestureRecognizerState::Ended}));
  EXPECT_EQ(translations.front(), (Point{-25, -25}));
  EXPECT_EQ(translations.back(), (Point{-100, -100}));
  EXPECT_EQ(button->frame().origin, (Point{222, 406}));
  EXPECT_EQ(taps.size(), 1u) << "the drag cancelled the button's touch";
  EXPECT_FALSE(button->isTracking());

  // Moves under the hysteresis never begin it.
  states.clear();
  TouchSandbox::drag(button, {6, 6}, 2);
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(taps.size(), 2u) << "a small wobble is still a tap";
}

TEST_F(TouchTest, ATapRecogniserOnAViewRecognisesStillTapsOnly) {
  auto panel = std::make_shared<View>(Rect{{0, 200}, {390, 300}});
  gameView->addSubview(panel);
  std::vector<Point> locations;
  auto tap = std::make_shared<TapGestureRecognizer>(
      [&](GestureRecognizer& r) { locations.push_back(r.locationInView(nullptr)); });
  panel->addGestureRecognizer(tap);

  TouchSandbox::tap({40, 250});
  EXPECT_EQ(tap->state(), GestureRecognizerState::Ended);
  EXPECT_EQ(locations, (std::vector<Point>{{40, 50}}));

  TouchSandbox::drag({40, 250}, {0, 30}, 1);
  EXPECT_EQ(tap->state(), GestureRecognizerState::Failed);
  tap->setNumberOfTapsRequired(2);
  TouchSandbox::tap({40, 250});
  EXPECT_EQ(tap->state(), GestureRecognizerState::Failed);
  tap->setEnabled(false);
  TouchSandbox::tap({40, 250});
  EXPECT_EQ(locations.size(), 1u);

  panel->removeGestureRecognizer(tap);
  EXPECT_EQ(tap->view(), nullptr);
  EXPECT_TRUE(panel->gestureRecognizers().empty());
}

}  // namespace
}  // namespace orvane::platform::ui
