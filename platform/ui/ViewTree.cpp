#include "platform/ui/ViewTree.h"

#include <utility>

#include "platform/base/Description.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace orvane::platform::ui {

namespace {

std::string number(double value) { return descriptionOfDouble(value); }

void dumpInto(const View& view, int depth, std::string& out) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  const Rect frame = view.frame();
  out += view.className() + " (" + number(frame.minX()) + "," + number(frame.minY()) + "," +
         number(frame.width()) + "," + number(frame.height()) + ")";
  if (view.isHidden()) out += " hidden";
  if (view.alpha() != 1) out += " alpha=" + number(view.alpha());
  if (const auto& identifier = view.accessibilityIdentifier()) out += " #" + *identifier;
  if (auto text = view.text()) out += " \"" + *text + "\"";
  out += "\n";
  for (const auto& subview : view.subviews()) dumpInto(*subview, depth + 1, out);
}

void collect(const std::shared_ptr<View>& view, const std::function<bool(const View&)>& matches,
             bool firstOnly, std::vector<std::shared_ptr<View>>& found) {
  if (view->isHidden() || (firstOnly && !found.empty())) return;
  if (matches(*view)) {
    found.push_back(view);
    if (firstOnly) return;
  }
  for (const auto& subview : view->subviews()) collect(subview, matches, firstOnly, found);
}

std::vector<std::shared_ptr<View>> search(const std::function<bool(const View&)>& matches,
                                          const std::shared_ptr<View>& root, bool firstOnly) {
  std::vector<std::shared_ptr<View>> found;
  if (root) {
    collect(root, matches, firstOnly, found);
    return found;
  }
  const auto windows = ApplicationWindows::windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    collect(*it, matches, firstOnly, found);
    if (firstOnly && !found.empty()) break;
  }
  return found;
}

}  // namespace

std::string ViewTree::dump(const View& root) {
  std::string out;
  dumpInto(root, 0, out);
  return out;
}

std::string ViewTree::dumpWindows() {
  std::string out;
  for (const auto& window : ApplicationWindows::windows()) dumpInto(*window, 0, out);
  return out;
}

std::shared_ptr<View> ViewTree::findText(std::string_view text, const std::shared_ptr<View>& root) {
  return find([text](const View& view) { return view.text() == text; }, root);
}

std::shared_ptr<View> ViewTree::findIdentifier(std::string_view identifier,
                                               const std::shared_ptr<View>& root) {
  return find(
      [identifier](const View& view) { return view.accessibilityIdentifier() == identifier; },
      root);
}

std::shared_ptr<View> ViewTree::find(const std::function<bool(const View&)>& matches,
                                     const std::shared_ptr<View>& root) {
  auto found = search(matches, root, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<std::shared_ptr<View>> ViewTree::findAll(
    const std::function<bool(const View&)>& matches, const std::shared_ptr<View>& root) {
  return search(matches, root, false);
}

}  // namespace orvane::platform::ui
