#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/system/Geometry.h"

namespace orvane::platform::ui {

// The looks of a view, recorded for tests and the tree dump; nothing is drawn.

// Components 0-1 (UIColor in the device RGB space).
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // From 8-bit components, as design specifications give them.
  static Color rgb(int red, int green, int blue, double alpha = 1) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
  }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  Color withAlphaComponent(double value) const { return {red, green, blue, value}; }

  bool operator==(const Color&) const = default;
};

// The system font's weights the application uses (UIFontWeight).
enum class FontWeight { Regular, Medium, Semibold, Bold, Heavy };

// A font at a size (UIFont): the system font at a weight, or a named face ("Menlo"). Every face
// measures alike (TextMeasure), so the name is recorded only.
struct Font {
  double pointSize = 17;
  FontWeight weight = FontWeight::Regular;
  std::optional<std::string> name;  // none: the system font

  static Font systemFontOfSize(double size) { return {size, FontWeight::Regular, std::nullopt}; }
  static Font systemFontOfSize(double size, FontWeight weight) {
    return {size, weight, std::nullopt};
  }  // systemFontOfSize:weight:
  static Font boldSystemFontOfSize(double size) { return {size, FontWeight::Bold, std::nullopt}; }
  // fontWithName:size: — the model knows every face the application names.
  static Font fontWithName(std::string name, double size) {
    return {size, FontWeight::Regular, std::move(name)};
  }

  bool operator==(const Font&) const = default;
};

// The numbers are the platform's (NSTextAlignment).
enum class TextAlignment : int { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

// A layer's border (layer.borderWidth, layer.borderColor); none by default.
struct Border {
  double width = 0;
  Color color = Color::black();
  bool operator==(const Border&) const = default;
};

// A layer's shadow; the defaults are the platform's (no shadow: opacity 0).
struct Shadow {
  Color color = Color::black();
  double opacity = 0;
  Size offset{0, -3};
  double radius = 3;
  bool operator==(const Shadow&) const = default;
};

// A view's transform: the model keeps scales only (CGAffineTransformMakeScale), recorded, not
// applied to frames or touches.
struct Transform {
  double scaleX = 1;
  double scaleY = 1;

  static Transform identity() { return {}; }
  static Transform scale(double x, double y) { return {x, y}; }
  bool isIdentity() const { return scaleX == 1 && scaleY == 1; }
  bool operator==(const Transform&) const = default;
};

// The platform's UIViewAutoresizing bits, recorded: frames are laid out by the pins (Layout.h).
namespace autoresizing {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kFlexibleLeftMargin = 1 << 0;
inline constexpr unsigned kFlexibleWidth = 1 << 1;
inline constexpr unsigned kFlexibleRightMargin = 1 << 2;
inline constexpr unsigned kFlexibleTopMargin = 1 << 3;
inline constexpr unsigned kFlexibleHeight = 1 << 4;
inline constexpr unsigned kFlexibleBottomMargin = 1 << 5;
}  // namespace autoresizing

}  // namespace orvane::platform::ui
