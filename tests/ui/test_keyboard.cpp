// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: the window's shortcuts (Ctrl+Q, Ctrl+F, Ctrl+E, Ctrl+, and F1), the find bar
// over the transcript, Enter and Escape in the dialogs, and Tab in the message box.
#include "test_main_window_fixture.h"
#include "core/app_config.h"
#include "core/stores.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/api_settings_dialog.h"
#include "ui/dialogs/profile_editor_dialog.h"
#include "ui/export_menu.h"
#include "ui/find_bar.h"
#include "ui/input_box.h"
#include "ui/toolbar.h"
#include "ui/transcript_view.h"
#include "ui/window_shortcuts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

// Shows the harness's window and makes it active before a test sends any key, since shortcuts and
// focus depend on the active window.
struct ShownWindow {
    WindowHarness h;
    ShownWindow() {
        h.show();
        QApplication::setActiveWindow(h.window.get());
        // A gtest ASSERT cannot be used in a constructor because it returns from the function, so
        // a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(h.window.get()));
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sends the key where a real one would go: to the focused widget, or to the window when
        // nothing has the focus. After Ctrl+F, for instance, the next key starts at the find
        // field.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : h.window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    // Fills the transcript with system lines of the given texts (one card each).
    void add_lines(const QStringList& lines) {
        for (const QString& line : lines) h.window->chat_display()->append_card(
            h.app->role(), QStringLiteral("system_display"), line, Json(), 1, false);
    }
    // Null until the first Ctrl+F builds the bar. count() dereferences it, so a test must open the
    // bar before it asks for the count.
    FindBar* bar() const { return h.window->find_bar(); }
    QString count() const { return bar()->count_label()->text(); }
};

}  // namespace

TEST(Shortcuts, EachOpensWhatItNames) {
    ShownWindow w;
    w.press(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.h.window->export_menu(), nullptr);
    EXPECT_TRUE(w.h.window->export_menu()->menu()->isVisible());
    // The menu is closed before the next key, because an open popup takes the keyboard and the
    // next shortcut would not reach the window.
    w.h.window->export_menu()->menu()->close();

    w.press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_NE(w.h.window->settings_menu(), nullptr);
    EXPECT_TRUE(w.h.window->settings_menu()->isVisible());
    w.h.window->settings_menu()->close();

    // Puts the activation back on the main window after a popup or dialog has closed, so that the
    // next shortcut has an active window to match.
    QApplication::setActiveWindow(w.h.window.get());
    w.press(Qt::Key_F1);
    // The cast gives null both when no dialog is open and when another kind is open, so one check
    // covers both.
    EXPECT_NE(qobject_cast<AboutDialog*>(w.h.window->open_dialog()), nullptr);
    w.h.window->open_dialog()->close();
    QApplication::processEvents();

    QApplication::setActiveWindow(w.h.window.get());
    w.press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(w.bar()->isVisible());
    EXPECT_TRUE(w.bar()->field()->hasFocus());

    // Comes last because it closes the window. The focus is in the find field at this point, so
    // the shortcut must work from there too, and with no messages added nothing is asked.
    w.press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.h.window->isVisible());
}

// Ctrl+Q and the window's close button with a round in progress: the three-way question, and
// the window stays, goes without saving, or goes after the save.
TEST(Shortcuts, QuittingWithAnUnsavedRoundAsksFirst) {
    ShownWindow w;
    // These two messages make a round that has not been saved, which is what turns a plain quit
    // into a question.
    w.h.app->add_message(QStringLiteral("user"), QStringLiteral("我最近工作压力很大…"));
    w.h.app->add_message(QStringLiteral("assistant"), QStringLiteral("能具体说说吗？"));
    const window_test::BoxCall asked{QStringLiteral("save_question"), QStringLiteral("退出"),
                        QStringLiteral("本轮对话尚未保存，是否保存后退出？")};
    // Gives an empty call when no box has been shown, so a missing question fails the comparisons
    // below instead of calling back() on an empty list.
    const auto last_box = [&] { return w.h.boxes.calls.empty() ? window_test::BoxCall{} : w.h.boxes.calls.back(); };

    w.press(Qt::Key_Q, Qt::ControlModifier);   // Escape: 取消
    EXPECT_EQ(last_box().kind, asked.kind);
    EXPECT_EQ(last_box().title, asked.title);
    EXPECT_EQ(last_box().text, asked.text);
    EXPECT_TRUE(w.h.window->isVisible());

    // Queues the answer for the next question. This time the window is closed through close() and
    // not the shortcut, to show that both ways ask.
    w.h.boxes.save_choices = {SaveChoice::Save};
    EXPECT_TRUE(w.h.window->close());
    EXPECT_FALSE(w.h.window->isVisible());
    // A second store opened on the same file reads what reached the disk, not what the application
    // still holds in memory.
    tessomir::ClientModeSessionStore rounds(w.h.home.file(QStringLiteral("client_mode_sessions.json")));
    // Stops the test when nothing was saved, since front() below needs at least one round.
    ASSERT_EQ(rounds.count(), 1);
    EXPECT_EQ(rounds.get_all().front()->messages.front().content, QStringLiteral("我最近工作压力很大…"));
}

TEST(Shortcuts, QuittingWithoutSavingLeavesNoRound) {
    ShownWindow w;
    w.h.app->add_message(QStringLiteral("user"), QStringLiteral("你好"));
    w.h.boxes.save_choices = {SaveChoice::Discard};
    w.press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.h.window->isVisible());
    EXPECT_EQ(w.h.boxes.calls.size(), 1u);
    // Discarding must not even create the file, so its absence is checked and not an empty list of
    // rounds.
    EXPECT_FALSE(QFile::exists(w.h.home.file(QStringLiteral("client_mode_sessions.json"))));
}

TEST(Shortcuts, TheirTooltipsAndDescriptionsNameTheKeys) {
    ShownWindow w;
    QStringList tips;
    for (QAction* a : w.h.window->shortcuts()) tips << a->toolTip();
    // The lists are compared whole, so the order of shortcuts() matters as well as the texts: a
    // new or moved shortcut has to be entered here at its place.
    EXPECT_EQ(tips, (QStringList{QStringLiteral("退出（Ctrl+Q）"), QStringLiteral("查找（Ctrl+F）"), QStringLiteral("导出（Ctrl+E）"),
                                QStringLiteral("设置（Ctrl+,）"), QStringLiteral("关于（F1）")}));
    EXPECT_EQ(w.h.window->toolbar()->export_btn->accessibleDescription(), QStringLiteral("导出（Ctrl+E）"));
    EXPECT_EQ(w.h.window->toolbar()->settings_btn->accessibleDescription(), QStringLiteral("设置（Ctrl+,）"));
    // The visible tooltip texts are unchanged: the shortcut lives in the action's own tip.
    EXPECT_EQ(w.h.window->toolbar()->export_btn->toolTip(), QString());
}

TEST(FindBar, CountsAcrossCardsWrapsAndMarksWithoutEditing) {
    ShownWindow w;
    w.add_lines({QStringLiteral("我很焦虑"), QStringLiteral("焦虑让我睡不着"), QStringLiteral("没有关系"),
                 QStringLiteral("还是焦虑")});
    // Text and block count are taken before the search and compared at the end, to show that
    // marking matches never changes the document.
    const QString before = w.h.window->chat_display()->toPlainText();
    const int blocks_before = w.h.window->chat_display()->document()->blockCount();
    w.press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(w.bar(), nullptr);
    // Setting the text is enough to start the search. Three of the four cards contain the word
    // once each, so the first match of three is current.
    w.bar()->field()->setText(QStringLiteral("焦虑"));
    EXPECT_EQ(w.count(), QStringLiteral("1/3"));
    EXPECT_EQ(w.h.window->chat_display()->extraSelections().size(), 3);

    // Each step starts from the count the step before left, beginning at "1/3", so the order of
    // the rows matters. Return goes forward and Shift+Return goes back.
    const struct { int key; Qt::KeyboardModifiers mods; const char* count; } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, "2/3"},
        {Qt::Key_Return, Qt::NoModifier, "3/3"},
        {Qt::Key_Return, Qt::NoModifier, "1/3"},     // wraps to the first
        {Qt::Key_Return, Qt::ShiftModifier, "3/3"},  // and back to the last
        {Qt::Key_Return, Qt::ShiftModifier, "2/3"},
    };
    for (const auto& s : steps) {
        QTest::keyClick(w.bar()->field(), static_cast<Qt::Key>(s.key), s.mods);
        EXPECT_EQ(w.count(), QString::fromUtf8(s.count));
    }
    // The current match is the second card's.
    EXPECT_EQ(w.bar()->matches().at(w.bar()->current()).block().text().trimmed(), QStringLiteral("焦虑让我睡不着"));
    // The button takes the same step as Return, from "2/3" to "3/3".
    QTest::mouseClick(w.bar()->next_button(), Qt::LeftButton);
    EXPECT_EQ(w.count(), QStringLiteral("3/3"));

    // A term without a match must also take away the three marks of the term before it.
    w.bar()->field()->setText(QStringLiteral("不存在的词"));
    EXPECT_EQ(w.count(), QStringLiteral("0/0"));
    EXPECT_TRUE(w.h.window->chat_display()->extraSelections().isEmpty());

    EXPECT_EQ(w.h.window->chat_display()->toPlainText(), before);
    EXPECT_EQ(w.h.window->chat_display()->document()->blockCount(), blocks_before);
    // Matches are shown as extra selections, so the view's own cursor stays without a selection.
    EXPECT_FALSE(w.h.window->chat_display()->textCursor().hasSelection());
}

TEST(FindBar, EscapeClosesItAndDropsTheMarks) {
    ShownWindow w;
    w.add_lines({QStringLiteral("你好"), QStringLiteral("你好吗")});
    w.press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(w.bar(), nullptr);
    w.bar()->field()->setText(QStringLiteral("你好"));
    EXPECT_EQ(w.count(), QStringLiteral("1/2"));
    QTest::keyClick(w.bar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(w.bar()->isVisible());
    EXPECT_TRUE(w.h.window->chat_display()->extraSelections().isEmpty());
    // The hidden field cannot keep the focus, so closing the bar hands it to the transcript.
    EXPECT_TRUE(w.h.window->chat_display()->hasFocus());
    // Open again: the last term is kept and found again.
    w.press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(w.bar(), nullptr);
    EXPECT_EQ(w.count(), QStringLiteral("1/2"));
    // The kept term comes back selected, so typing replaces it at once.
    EXPECT_EQ(w.bar()->field()->selectedText(), QStringLiteral("你好"));
}

TEST(FindBar, TheSpaceBarTypesABlankInItsFieldAndDoesNotRecord) {
    ShownWindow w;
    EXPECT_EQ(w.bar(), nullptr) << "built on the first Ctrl+F";
    w.press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(w.bar(), nullptr);
    // The space bar starts a recording when the focus is on the transcript, so this test only
    // means something while the field has the focus.
    ASSERT_TRUE(w.bar()->field()->hasFocus());
    QTest::keyClicks(w.bar()->field(), QStringLiteral("a b"));
    EXPECT_EQ(w.bar()->field()->text(), QStringLiteral("a b"));
    EXPECT_FALSE(w.h.app->is_recording());
}

TEST(FindBar, FollowsARedrawOfTheTranscript) {
    ShownWindow w;
    w.add_lines({QStringLiteral("压力"), QStringLiteral("压力很大")});
    w.press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(w.bar(), nullptr);
    w.bar()->field()->setText(QStringLiteral("压力"));
    EXPECT_EQ(w.count(), QStringLiteral("1/2"));
    w.add_lines({QStringLiteral("工作压力")});
    // Lets pending events run before the count is read, so a search that the new card has queued
    // is done. The total grows from 2 to 3 while the first match stays current.
    QApplication::processEvents();
    EXPECT_EQ(w.count(), QStringLiteral("1/3"));
}

TEST(MessageBox, TabMovesTheFocusAndCtrlTabTypesATab) {
    ShownWindow w;
    InputBox* box = w.h.window->input_entry();
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("ab"));
    // Plain Tab is taken for moving the focus, so Ctrl+Tab is the way to get a tab character into
    // the message.
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("c"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab\tc"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    // The text is checked again after the plain Tab, since a Tab that both moved the focus and
    // typed would leave a second tab character.
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab\tc"));
}

TEST(DialogKeys, EnterSavesTheApiSettingsAndEscapeDiscards) {
    ShownWindow w;
    w.h.window->show_api_dialog();
    auto* dialog = qobject_cast<ApiSettingsDialog*>(w.h.window->open_dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->save_button()->isDefault());
    dialog->entry(1)->setText(QStringLiteral("12345"));
    // Return in a line edit of a dialog presses its default button, which is why the save button
    // is checked for being the default first.
    QTest::keyClick(dialog->entry(1), Qt::Key_Return);
    EXPECT_EQ(w.h.app->config().baidu_app_id, QStringLiteral("12345"));
    ASSERT_FALSE(w.h.boxes.calls.empty());
    EXPECT_EQ(w.h.boxes.calls.back().text, QStringLiteral("API 配置已保存"));
    // The window's open_dialog() is read only after pending events have run, so that the closing
    // is complete.
    QApplication::processEvents();
    EXPECT_EQ(w.h.window->open_dialog(), nullptr);

    w.h.window->show_api_dialog();
    // The pointer from the first round belongs to a closed dialog and must not be used again; the
    // new one is fetched from the window.
    dialog = qobject_cast<ApiSettingsDialog*>(w.h.window->open_dialog());
    ASSERT_NE(dialog, nullptr);
    dialog->entry(1)->setText(QStringLiteral("99999"));
    QTest::keyClick(dialog->entry(1), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(w.h.window->open_dialog(), nullptr);
    // The value saved in the first round is still there, so Escape dropped "99999" without
    // touching the configuration.
    EXPECT_EQ(w.h.app->config().baidu_app_id, QStringLiteral("12345"));
}

TEST(DialogKeys, EnterClosesTheAboutBox) {
    ShownWindow w;
    w.h.window->show_about();
    QDialog* dialog = w.h.window->open_dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.h.window->open_dialog(), nullptr);
}

TEST(DialogKeys, EnterSavesTheProfileAndEscapeCancels) {
    test::TempHome home;
    // The repository works on a file in a temporary home, so the count starts at 0 and the user's
    // own clients are not involved.
    ClientRepository repo(home.file(QStringLiteral("clients.json")));
    {
        // Saving with -1 adds a profile: the count goes from 0 to 1. The dialog lives on the
        // stack, so closing is checked by its visibility and not by its disappearance.
        ProfileEditorDialog e(nullptr, repo, nullptr, -1, [] {});
        e.show();
        EXPECT_TRUE(e.save_button()->isDefault());
        e.entry(0)->setText(QStringLiteral("王五"));
        QTest::keyClick(e.entry(0), Qt::Key_Return);
        EXPECT_FALSE(e.isVisible());
        ASSERT_EQ(repo.count(), 1);
    }
    {
        ProfileEditorDialog e(nullptr, repo, nullptr, -1, [] {});
        e.show();
        e.entry(0)->setText(QStringLiteral("赵六"));
        QTest::keyClick(e.entry(0), Qt::Key_Escape);
        EXPECT_FALSE(e.isVisible());
        // Still 1, the profile saved in the first block: the cancelled "赵六" was not added.
        EXPECT_EQ(repo.count(), 1);
    }
}
