#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Geometry.h"
#include "platform/ui/Event.h"

namespace orvane::platform::ui {

class View;

// The numbers are the platform's (UIGestureRecognizerState); Ended is also "recognized".
enum class GestureRecognizerState : int {
  Possible = 0,
  Began = 1,
  Changed = 2,
  Ended = 3,
  Cancelled = 4,
  Failed = 5,
};

// Turns the touches of a view (and of its subviews) into a gesture (UIGestureRecognizer). The
// view holds its recognisers; a recogniser holds its view weakly. Its actions run when it
// begins, changes, ends or is cancelled, in the order they were added. Once it has begun (or a
// discrete one has ended), the touches of the view are cancelled when cancelsTouchesInView. The
// state stays as the last touch left it until the next touch begins. Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  explicit GestureRecognizer(Action action = {});  // initWithTarget:action:
  virtual ~GestureRecognizer() = default;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  virtual std::string className() const { return "UIGestureRecognizer"; }

  void addTarget(Action action);  // addTarget:action:
  GestureRecognizerState state() const { return state_; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  // Where the touch is now, in `view`'s coordinates (the recogniser's view when null).
  Point locationInView(const View* view) const;

  // Whether the gesture has taken the touches from the view.
  bool hasRecognized() const;

  // Called by the touch delivery, before the view hears of the touch.
  void handleTouch(const Touch& touch);

 protected:
  virtual void touchBegan(const Touch& /*touch*/) {}
  virtual void touchMoved(const Touch& /*touch*/) {}
  virtual void touchEnded(const Touch& /*touch*/) {}
  virtual void touchCancelled(const Touch& /*touch*/) {}
  // Moves to `state`, running the actions when the platform would.
  void setState(GestureRecognizerState state);
  const std::optional<Point>& startLocation() const { return start_; }
  const std::optional<Point>& currentLocation() const { return current_; }

 private:
  friend class View;

  std::weak_ptr<View> view_;
  std::vector<Action> actions_;
  GestureRecognizerState state_ = GestureRecognizerState::Possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::optional<uint64_t> touch_;  // the finger followed; others are ignored
  std::optional<Point> start_;     // screen coordinates
  std::optional<Point> current_;   // screen coordinates
};

// One tap (UITapGestureRecognizer): recognised when a touch ends having moved less than
// kAllowableMovement from where it began, with the required tap count.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kAllowableMovement = 10;

  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UITapGestureRecognizer"; }

  int numberOfTapsRequired() const { return numberOfTapsRequired_; }
  void setNumberOfTapsRequired(int taps) { numberOfTapsRequired_ = taps; }

 protected:
  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(const Touch& touch) override;

 private:
  int numberOfTapsRequired_ = 1;
};

// A drag (UIPanGestureRecognizer): begins once the touch has moved kHysteresis points from where
// it began, then changes with every move and ends with the touch. The translation is measured
// from where the touch began (or from where setTranslation put it).
class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 10;

  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UIPanGestureRecognizer"; }

  // Transforms are not modelled, so a translation reads the same in every view.
  Point translationInView(const View* view) const;           // translationInView:
  void setTranslation(Point translation, const View* view);  // setTranslation:inView:

 protected:
  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(const Touch& touch) override;

 private:
  Point origin_;  // where the translation is measured from, screen coordinates
};

}  // namespace orvane::platform::ui
