#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::ui {

class View;

// Reading the view tree as a player (or a test) does: a text dump, and finding views by what they
// show. Main thread only.
class ViewTree {
 public:
  // One line per view, two spaces of indent per level:
  //   UILabel (24,32,272,24) hidden alpha=0.5 #identifier "text"
  // The frame is in the superview's coordinates; hidden, alpha (when not 1), the accessibility
  // identifier and the text only when there is one.
  static std::string dump(const View& root);
  // Every visible window of the application, back to front.
  static std::string dumpWindows();

  // The first visible view whose text is `text` (or whose accessibility identifier is
  // `identifier`), depth first, parents before children, the front window first; inside
  // `root` when given. Hidden views and what they hold are passed over.
  static std::shared_ptr<View> findText(std::string_view text,
                                        const std::shared_ptr<View>& root = nullptr);
  static std::shared_ptr<View> findIdentifier(std::string_view identifier,
                                              const std::shared_ptr<View>& root = nullptr);
  // The same for any test.
  static std::shared_ptr<View> find(const std::function<bool(const View&)>& matches,
                                    const std::shared_ptr<View>& root = nullptr);
  // Every visible view that matches, in that order.
  static std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& matches,
                                                    const std::shared_ptr<View>& root = nullptr);
};

}  // namespace orvane::platform::ui
