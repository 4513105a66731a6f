/*
 * Covers text input and the views around it: the measuring rule, label fonts, borders and gradient
 * layers, text views, text fields and switches. Expected sizes and offsets follow from the
 * measuring rule, so a change to its factors breaks tests of several classes at once. The text
 * field tests record delegate calls and control actions in separate lists and compare each list
 * whole, which pins the order within each list but not between the two.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GradientLayer.h"
#include "platform/ui/KeyboardSandbox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchSandbox.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

// Shows a controller's view in a window. Tests that tap or move the first responder put their
// views into it through add(), while those that only measure or read properties often leave them
// detached.
class TextInputTest : public test::UITest {
 protected:
  void SetUp() override {
    root = test::named("GameViewController");
    window = show(root);
  }
  void add(const std::shared_ptr<View>& view) { root->view()->addSubview(view); }

  std::shared_ptr<test::NamedController> root;
  std::shared_ptr<Window> window;
};

TEST_F(TextInputTest, TheMeasuringRule) {
  // The two Chinese characters take 3 bytes each in UTF-8, so these 8 bytes count as 4 characters,
  // and the first character ends at byte 3.
  EXPECT_EQ(TextMeasure::characterCount("日志ab"), 4u);
  EXPECT_EQ(TextMeasure::bytesOfCharacters("日志ab", 1), 3u);
  // Asking for more characters than there are gives the whole length.
  EXPECT_EQ(TextMeasure::bytesOfCharacters("ab", 5), 2u);
  // 10 points: 6 per character, so 60 points hold ten.
  EXPECT_EQ(TextMeasure::lines("aaaa bbbb cccc", 10, 60, true),
            (std::vector<std::string>{"aaaa bbbb", "cccc"}));
  EXPECT_EQ(TextMeasure::lines("aaaa bbbb cccc", 10, 60, false),
            (std::vector<std::string>{"aaaa bbbb cccc"}));
  // A width of 0 turns wrapping off even though it is asked for. The line breaks still split the
  // text, and the limit of 2 drops "three".
  EXPECT_EQ(TextMeasure::lines("one\ntwo\nthree", 10, 0, true, 2),
            (std::vector<std::string>{"one", "two"}));
  const Size size = TextMeasure::size({"aaaa bbbb", "cccc"}, 10, 2);
  // The wider line has 9 characters: 9 × 0.6 × 10 = 54.
  EXPECT_DOUBLE_EQ(size.width, 54);
  // Two lines of 12 points and one gap of 2 between them: 24 + 2 = 26.
  EXPECT_DOUBLE_EQ(size.height, 26);
  EXPECT_EQ(TextMeasure::size({}, 10), (Size{0, 0}));
}

TEST_F(TextInputTest, FontsAndLabelShrinking) {
  EXPECT_EQ(Font::fontWithName("Menlo", 12), (Font{12, FontWeight::Regular, "Menlo"}));
  EXPECT_EQ(Font::systemFontOfSize(30, FontWeight::Heavy).weight, FontWeight::Heavy);
  Label label;
  EXPECT_FALSE(label.adjustsFontSizeToFitWidth());
  label.setAdjustsFontSizeToFitWidth(true);
  label.setMinimumScaleFactor(0.35);
  EXPECT_TRUE(label.adjustsFontSizeToFitWidth());
  EXPECT_EQ(label.minimumScaleFactor(), 0.35);
  // A factor above 1 is held at 1, so the minimum scale can never ask for enlarged text.
  label.setMinimumScaleFactor(2);
  EXPECT_EQ(label.minimumScaleFactor(), 1);
}

TEST_F(TextInputTest, BordersAndGradients) {
  auto panel = std::make_shared<View>(Rect{{0, 0}, {300, 200}});
  EXPECT_EQ(panel->border(), (Border{}));
  panel->setBorder({1, Color{0.47, 0.65, 0.9, 0.55}});
  EXPECT_EQ(panel->border().width, 1);
  auto back = GradientLayer::layer();
  auto front = GradientLayer::layer();
  // The points are fractions of the layer, so by default the gradient runs from the middle of the
  // top edge to the middle of the bottom edge.
  EXPECT_EQ(back->startPoint(), (Point{0.5, 0}));
  EXPECT_EQ(back->endPoint(), (Point{0.5, 1}));
  panel->addSublayer(front);
  // Index 0 puts the layer ahead of the one added before it.
  panel->insertSublayer(back, 0);
  EXPECT_EQ(panel->sublayers(), (std::vector<std::shared_ptr<GradientLayer>>{back, front}));
  panel->insertSublayer(front, 0);  // moves
  EXPECT_EQ(panel->sublayers(), (std::vector<std::shared_ptr<GradientLayer>>{front, back}));
  front->setColors({Color::black(), Color::white()});
  front->setStartPoint({0, 0});
  front->setEndPoint({1, 1});
  front->setFrame(panel->bounds());
  EXPECT_EQ(front->colors().size(), 2u);
  EXPECT_EQ(front->frame(), panel->bounds());
}

TEST_F(TextInputTest, ATextViewMeasuresAndScrollsToTheEnd) {
  auto view = std::make_shared<TextView>(Rect{{0, 0}, {130, 60}});
  add(view);
  view->setFont(Font::fontWithName("Menlo", 10));
  // Insets and padding are cleared so that the text gets the full 130 points and the content
  // height is that of the lines alone.
  view->setTextContainerInset({});
  view->setLineFragmentPadding(0);
  // 130 points hold 21 characters per line, each line 12 points high.
  std::string text;
  for (int i = 1; i <= 10; ++i)
    text += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
  view->setText(text);
  EXPECT_EQ(view->lines().size(), 10u);
  EXPECT_EQ(view->contentSize(), (Size{130, 120}));
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
  view->scrollRangeToVisible({text.size() - 1, 1});
  // The last character sits on the tenth line, whose bottom is at 120. With 60 points visible, the
  // offset becomes 120 - 60 = 60, which is also the furthest possible.
  EXPECT_EQ(view->contentOffset(), (Point{0, 60}));
  // An empty range still names a place to show, here the start of the text.
  view->scrollRangeToVisible({0, 0});
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
  // Out of reach is held at the ends.
  view->setContentOffset({0, 500});
  EXPECT_EQ(view->contentOffset(), (Point{0, 60}));
  view->setText("short");
  // One line of 12 points fits in the 60 visible, so the old offset of 60 is no longer in reach
  // and falls back to 0.
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
  view->setScrollEnabled(false);
  view->setText(text);
  // With scrolling disabled the same request that moved the view before leaves the offset alone.
  view->scrollRangeToVisible({text.size() - 1, 1});
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
}

TEST_F(TextInputTest, TheDefaultInsetsCountInTheContent) {
  auto view = std::make_shared<TextView>(Rect{{0, 0}, {130, 60}});
  view->setFont(Font::systemFontOfSize(10));
  view->setText("a\nb");
  EXPECT_EQ(view->textContainerInset(), (EdgeInsets{8, 0, 8, 0}));
  EXPECT_EQ(view->lineFragmentPadding(), 5);
  // Two lines of 12 points plus insets of 8 above and below: 24 + 16 = 40. The width is that of
  // the view, not of the text.
  EXPECT_EQ(view->contentSize(), (Size{130, 40}));
}

TEST_F(TextInputTest, AttributedTextAndHighlightedRanges) {
  auto view = std::make_shared<TextView>(Rect{{0, 0}, {200, 100}});
  view->setFont(Font::systemFontOfSize(12));
  view->setTextColor(Color::white());
  view->setText("plain");
  EXPECT_FALSE(view->hasAttributedText());
  // Plain text also answers with attributes, taken from the view's own settings.
  EXPECT_EQ(view->attributedText().attributesAtIndex(0).foregroundColor, Color::white());

  const Color yellow{1, 1, 0, 1};
  AttributedString text("error one, Error two",
                        {Font::fontWithName("Menlo-Regular", 12), Color::white(), std::nullopt});
  text.addAttributes({std::nullopt, Color::black(), yellow}, {0, 5});
  text.addAttributes({std::nullopt, Color::black(), yellow}, {11, 5});
  // The text is 20 bytes long, so only 4 of the 99 remain from byte 16.
  text.addAttributes({std::nullopt, Color::black(), yellow}, {16, 99});  // clipped
  view->setAttributedText(text);
  EXPECT_EQ(view->text(), "error one, Error two");
  EXPECT_TRUE(view->hasAttributedText());
  // The ranges {11, 5} and {16, 4} touch and carry equal attributes, so they come back as one
  // range, and two are found instead of three.
  const auto highlighted = view->attributedText().rangesWithBackground(yellow);
  ASSERT_EQ(highlighted.size(), 2u);
  EXPECT_EQ(text.substring(highlighted[0]), "error");
  EXPECT_EQ(text.substring(highlighted[1]), "Error two");
  EXPECT_EQ(text.attributesAtIndex(2).foregroundColor, Color::black());
  // An attribute left empty in addAttributes() keeps its earlier value, so the font outlives the
  // colour change.
  EXPECT_EQ(text.attributesAtIndex(2).font, Font::fontWithName("Menlo-Regular", 12));
  EXPECT_EQ(text.attributesAtIndex(7).backgroundColor, std::nullopt);
  // The runs are "error", " one, " and "Error two".
  EXPECT_EQ(text.runs().size(), 3u);

  // Plain text again drops the attributes.
  view->setText("again");
  EXPECT_FALSE(view->hasAttributedText());
  EXPECT_TRUE(view->attributedText().rangesWithBackground(yellow).empty());
}

// Records what a text field tells its delegate, and answers as told.
class RecordingFieldDelegate : public TextFieldDelegate {
 public:
  std::optional<bool> textFieldShouldBeginEditing(TextField&) override {
    events.push_back("shouldBegin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(TextField&) override { events.push_back("didBegin"); }
  std::optional<bool> textFieldShouldEndEditing(TextField&) override {
    events.push_back("shouldEnd");
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField&) override { events.push_back("didEnd"); }
  std::optional<bool> shouldChangeCharactersInRange(TextField&, TextRange range,
                                                    const std::string& replacement) override {
    // Writes the range as location+length in bytes, so "change 3+0" is an insertion at byte 3 and
    // "change 0+3" covers the first three bytes.
    events.push_back("change " + std::to_string(range.location) + "+" +
                     std::to_string(range.length) + " '" + replacement + "'");
    // Everything but "!" is left unanswered instead of allowed, which also checks that the field
    // takes no answer as yes.
    return replacement == "!" ? std::optional<bool>(false) : std::nullopt;
  }
  std::optional<bool> textFieldShouldReturn(TextField&) override {
    events.push_back("return");
    return true;
  }

  std::vector<std::string> events;
  // Both stay empty until a test sets them, so by default the delegate is asked but does not
  // answer.
  std::optional<bool> allowBegin;
  std::optional<bool> allowEnd;
};

TEST_F(TextInputTest, ATextFieldEditsThroughItsDelegateAndActions) {
  auto field = std::make_shared<TextField>(Rect{{20, 100}, {200, 36}});
  field->setPlaceholder("输入搜索关键词...");
  add(field);
  auto delegate = std::make_shared<RecordingFieldDelegate>();
  field->setDelegate(delegate);
  std::vector<std::string> actions;
  field->addTarget([&] { actions.push_back("begin"); }, controlEvent::kEditingDidBegin);
  // The field is captured by reference: a copied shared_ptr stored in the field's own target would
  // make the field keep itself alive. The text can be dereferenced because a text field always
  // returns one.
  field->addTarget([&] { actions.push_back("changed " + *field->text()); },
                   controlEvent::kEditingChanged);
  field->addTarget([&] { actions.push_back("end"); }, controlEvent::kEditingDidEnd);
  field->addTarget([&] { actions.push_back("exit"); }, controlEvent::kEditingDidEndOnExit);

  EXPECT_FALSE(KeyboardSandbox::type("x")) << "nothing edits yet";
  ASSERT_TRUE(TouchSandbox::tap(field));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(KeyboardSandbox::editingField(), field);

  // Typing asks the delegate once per character, so this call gives two changes, at bytes 0 and 3.
  EXPECT_TRUE(KeyboardSandbox::type("日志"));
  EXPECT_FALSE(KeyboardSandbox::type("!")) << "the delegate refuses";
  EXPECT_TRUE(KeyboardSandbox::deleteBackward());
  EXPECT_EQ(field->text(), "日");
  EXPECT_TRUE(KeyboardSandbox::clear());
  // On empty text deleteBackward() returns before it reaches the delegate, so the list below has
  // no entry for this call.
  EXPECT_FALSE(KeyboardSandbox::deleteBackward()) << "nothing to delete";
  // Return does not end editing by itself. The dismissal that follows does, which is why "exit"
  // comes before "end".
  EXPECT_TRUE(KeyboardSandbox::pressReturn());
  KeyboardSandbox::dismiss();
  EXPECT_FALSE(field->isFirstResponder());

  // The refused "!" is recorded here, since the delegate was asked, but it has no "changed" entry
  // among the actions.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"shouldBegin", "didBegin", "change 0+0 '日'",
                                      "change 3+0 '志'", "change 6+0 '!'", "change 3+3 ''",
                                      "change 0+3 ''", "return", "shouldEnd", "didEnd"}));
  EXPECT_EQ(actions, (std::vector<std::string>{"begin", "changed 日", "changed 日志", "changed 日",
                                               "changed ", "exit", "end"}));
}

TEST_F(TextInputTest, SettingTheTextSendsNothingAndTheDelegateMayRefuseEditing) {
  auto field = std::make_shared<TextField>(Rect{{0, 0}, {100, 30}});
  add(field);
  auto delegate = std::make_shared<RecordingFieldDelegate>();
  field->setDelegate(delegate);
  int changes = 0;
  field->addTarget([&] { ++changes; }, controlEvent::kEditingChanged);
  // Works although the field is not editing, where a keyboard change would be turned down.
  field->setText("typed");
  EXPECT_EQ(field->text(), "typed");
  EXPECT_EQ(changes, 0);

  delegate->allowBegin = false;
  EXPECT_FALSE(field->becomeFirstResponder());
  EXPECT_FALSE(field->isFirstResponder());
  // Clearing the answer, not setting it to true, is enough to let editing begin.
  delegate->allowBegin = std::nullopt;
  EXPECT_TRUE(field->becomeFirstResponder());
  delegate->allowEnd = false;
  // A refusal to end leaves the field as first responder, so callers must check the result.
  EXPECT_FALSE(field->resignFirstResponder());
  EXPECT_TRUE(field->isFirstResponder());
  delegate->allowEnd = std::nullopt;
  EXPECT_TRUE(field->resignFirstResponder());

  field->setEnabled(false);
  // A disabled field fails canBecomeFirstResponder(), which is tested before the delegate is
  // asked.
  EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextInputTest, OneFirstResponderAtATime) {
  auto first = std::make_shared<TextField>(Rect{{0, 0}, {100, 30}});
  auto second = std::make_shared<TextField>(Rect{{0, 40}, {100, 30}});
  add(first);
  add(second);
  std::vector<std::string> ends;
  first->addTarget([&] { ends.push_back("first"); }, controlEvent::kEditingDidEnd);
  EXPECT_TRUE(first->becomeFirstResponder());
  // Taking over makes the first field resign through its own override, so its editing-did-end
  // action runs without a direct call.
  EXPECT_TRUE(second->becomeFirstResponder());
  EXPECT_FALSE(first->isFirstResponder());
  EXPECT_EQ(View::currentFirstResponder(), second);
  EXPECT_EQ(ends, (std::vector<std::string>{"first"}));
  // A plain view does not accept the role of first responder.
  EXPECT_FALSE(std::make_shared<View>()->becomeFirstResponder());
}

TEST_F(TextInputTest, ASwitchFlipsOnATapAndSaysSo) {
  auto toggle = std::make_shared<Switch>(Rect{{10, 300}, {200, 200}});
  add(toggle);
  // A switch keeps its fixed size whatever frame it is given.
  EXPECT_EQ(toggle->frame().size, Switch::kSize);
  EXPECT_EQ(toggle->className(), "UISwitch");
  std::vector<bool> changes;
  toggle->addTarget([&] { changes.push_back(toggle->isOn()); }, controlEvent::kValueChanged);
  // Turning the switch on from code sends no value-changed action. It also sets the starting
  // state, so the two taps below report false, then true.
  toggle->setOn(true, true);
  EXPECT_TRUE(changes.empty());
  ASSERT_TRUE(TouchSandbox::tap(toggle));
  ASSERT_TRUE(TouchSandbox::tap(toggle));
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
  // A finger lifted outside changes nothing.
  TouchSandbox::drag(TouchSandbox::centerOnScreen(*toggle), {0, 200});
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_TRUE(toggle->isOn());
}

}  // namespace
}  // namespace orvane::platform::ui
