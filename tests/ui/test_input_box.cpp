// SPDX-License-Identifier: GPL-3.0-or-later
// The message input box: Enter sends, Shift+Enter breaks the line, and the placeholder is
// grey text that is never read as input.
#include "support/input_method.h"
#include "ui/input_box.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessomir::ui;

namespace {

// The tests compare this with toPlainText() directly: the box holds its placeholder as real
// document text in a grey palette colour, so an exact match proves that it is showing.
const QString kPlaceholder = QStringLiteral("输入消息，Enter 发送，Shift+Enter 换行");

// A box in a window with a second widget to move the focus to.
struct BoxWindow {
    // The window owns both widgets through Qt's parent link, so the raw pointers below are valid
    // as long as this struct and are never deleted by hand.
    QWidget window;
    InputBox* box;
    QLineEdit* other;
    int sends = 0;
    BoxWindow() {
        auto* layout = new QVBoxLayout(&window);
        box = new InputBox(kPlaceholder, &window);
        other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        // The callback only counts and leaves the text alone, so a test can read after a send
        // exactly what the key left in the box.
        box->set_on_send([this] { ++sends; });
        setTabOrderFirst();
        window.show();
        window.activateWindow();
        // Focus events reach a widget only in the active window, so without this the later
        // setFocus() calls might not trigger the box's placeholder handling.
        QApplication::setActiveWindow(&window);
    }
    // The box should not take the focus when the window first shows.
    void setTabOrderFirst() {
        // Both widgets must exist by now. Focusing the line edit before the window is shown makes
        // it the window's focus widget, so the box starts with its placeholder untouched.
        QWidget::setTabOrder(other, box);
        other->setFocus();
    }
    void focus_box() {
        box->setFocus();
        QApplication::processEvents();
    }
    void focus_away() {
        other->setFocus();
        QApplication::processEvents();
    }
};

// Typing of any text, CJK included (QTest::keyClicks knows only ASCII keys).
void type_text(QWidget* target, const QString& text) {
    // Key code 0 with a text payload makes the text edit insert the whole string from one press,
    // so "你好" arrives as a single event.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

QColor text_colour(const QTextEdit* box) { return box->palette().color(QPalette::Text); }

}  // namespace

TEST(InputBox, StartsWithGreyPlaceholderThatIsNotInput) {
    BoxWindow w;
    EXPECT_TRUE(w.box->binding()->placeholder_shown());
    EXPECT_EQ(w.box->toPlainText(), kPlaceholder);
    EXPECT_EQ(text_colour(w.box), QColor(Theme::COLOR_PLACEHOLDER));
    // Reading the box removes the placeholder first: nothing is left to send.
    w.box->binding()->clear_placeholder();
    EXPECT_EQ(w.box->toPlainText(), QString());
    EXPECT_FALSE(w.box->binding()->placeholder_shown());
    EXPECT_EQ(text_colour(w.box), QColor(Theme::COLOR_TEXT));
}

TEST(InputBox, FocusEmptiesPlaceholderAndBlankBoxGetsItBack) {
    BoxWindow w;
    w.focus_box();
    EXPECT_EQ(w.box->toPlainText(), QString());
    EXPECT_FALSE(w.box->binding()->placeholder_shown());

    // The box now holds two blanks, a line break and one more blank. It is not empty, yet losing
    // the focus must still bring the placeholder back.
    QTest::keyClicks(w.box, QStringLiteral("  "));
    QTest::keyClick(w.box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w.box, QStringLiteral(" "));
    w.focus_away();
    EXPECT_TRUE(w.box->binding()->placeholder_shown());
    EXPECT_EQ(w.box->toPlainText(), kPlaceholder) << "white space is dropped";
    EXPECT_EQ(text_colour(w.box), QColor(Theme::COLOR_PLACEHOLDER));
}

TEST(InputBox, TypedTextSurvivesFocusChanges) {
    BoxWindow w;
    w.focus_box();
    type_text(w.box, QStringLiteral("你好"));
    w.focus_away();
    w.focus_box();
    EXPECT_EQ(w.box->toPlainText(), QStringLiteral("你好"));
    EXPECT_FALSE(w.box->binding()->placeholder_shown());
}

struct ReturnCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    int sends;
    QString text_after;
};

TEST(InputBox, ReturnSendsAndShiftReturnBreaksTheLine) {
    const ReturnCase cases[] = {
        {"Return", Qt::NoModifier, 1, QStringLiteral("ab")},
        {"Ctrl+Return", Qt::ControlModifier, 1, QStringLiteral("ab")},
        {"keypad Enter", Qt::KeypadModifier, 1, QStringLiteral("ab")},
        {"Shift+Return", Qt::ShiftModifier, 0, QStringLiteral("a\nb")},
        {"Shift+Ctrl+Return", Qt::ShiftModifier | Qt::ControlModifier, 0, QStringLiteral("a\nb")},
    };
    for (const ReturnCase& c : cases) {
        // A new window for each case starts the send count at 0 and the box empty, so no case
        // inherits from the one before.
        BoxWindow w;
        w.focus_box();
        QTest::keyClicks(w.box, QStringLiteral("ab"));
        // The cursor now stands between "a" and "b", so a break lands visibly in the middle as
        // "a\nb", and a sending key must leave "ab" whole.
        QTest::keyClick(w.box, Qt::Key_Left);
        // The keypad's key has its own code, Key_Enter, so the modifier in the table also chooses
        // which key is pressed.
        const Qt::Key key = c.modifiers & Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return;
        QTest::keyClick(w.box, key, c.modifiers);
        EXPECT_EQ(w.sends, c.sends) << c.name;
        EXPECT_EQ(w.box->toPlainText(), c.text_after) << c.name;
    }
}

TEST(InputBox, ShiftReturnTwiceAddsExactlyTwoBreaks) {
    BoxWindow w;
    w.focus_box();
    QTest::keyClick(w.box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(w.box, Qt::Key_Return, Qt::ShiftModifier);
    // The box was empty, so the text must be the two breaks alone; a key handled both by the box
    // and by the base editor would give more.
    EXPECT_EQ(w.box->toPlainText(), QStringLiteral("\n\n"));
    EXPECT_EQ(w.sends, 0);
}

// Under IBus the committed part of a pinyin sentence is text while the rest is still being
// composed: no send key acts on the half-typed message.
TEST(InputBox, NoKeySendsOrBreaksWhileAnInputMethodComposes) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int sends_after_commit;
        QString text_after_commit;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1, QStringLiteral("我最近很焦虑")},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 1, QStringLiteral("我最近很焦虑")},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1, QStringLiteral("我最近很焦虑")},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, 0, QStringLiteral("我最近很焦虑\n")},
    };
    for (const auto& c : cases) {
        BoxWindow w;
        w.focus_box();
        tessomir::test::commit(w.box, QStringLiteral("我最近"));
        tessomir::test::compose(w.box, QStringLiteral("henjiaolv"));
        // Without an open composition the checks below would pass or fail for the wrong reason, so
        // the test stops here.
        ASSERT_TRUE(w.box->binding()->preedit_open()) << c.name;
        QTest::keyClick(w.box, c.key, c.modifiers);
        EXPECT_EQ(w.sends, 0) << c.name;
        // Preedit text is not part of the document, so "henjiaolv" does not appear and only the
        // committed part is read. The key must add no break to it either.
        EXPECT_EQ(w.box->toPlainText(), QStringLiteral("我最近")) << c.name;

        // This commit closes the composition, and the same key is then pressed again.
        // Shift+Return, for example, goes from no effect to one break after "我最近很焦虑", still with 0
        // sends.
        tessomir::test::commit(w.box, QStringLiteral("很焦虑"));
        EXPECT_FALSE(w.box->binding()->preedit_open()) << c.name;
        QTest::keyClick(w.box, c.key, c.modifiers);
        EXPECT_EQ(w.sends, c.sends_after_commit) << c.name;
        EXPECT_EQ(w.box->toPlainText(), c.text_after_commit) << c.name;
    }
}

TEST(InputBox, ACompositionCancelledWithNothingCommittedLetsReturnSendAgain) {
    BoxWindow w;
    w.focus_box();
    tessomir::test::commit(w.box, QStringLiteral("好"));
    tessomir::test::compose(w.box, QStringLiteral("ma"));
    // An empty preedit with no commit is how a cancelled composition ends. If the box waited for a
    // commit to clear its state, Return would stay blocked.
    tessomir::test::compose(w.box, QString());
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(w.sends, 1);
}

TEST(InputBox, AnInputMethodsFirstCommitIntoThePlaceholderReplacesIt) {
    BoxWindow w;  // the focus never came in: the grey placeholder still shows
    // The line edit still has the focus, so no focus event has emptied the box; the commit itself
    // must remove the placeholder, or "你好" would be mixed into the grey text.
    tessomir::test::commit(w.box, QStringLiteral("你好"));
    EXPECT_EQ(w.box->toPlainText(), QStringLiteral("你好"));
    EXPECT_FALSE(w.box->binding()->placeholder_shown());
}
