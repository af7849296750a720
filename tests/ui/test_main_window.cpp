// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user sees it: title and sizes, the toolbar order in both roles, the
// status text, tooltips, the input lock, Enter in the message box, the space bar.
#include "test_main_window_fixture.h"
#include "core/stores.h"
#include "engine/push_to_talk.h"
#include "ui/input_box.h"
#include "ui/question_box.h"
#include "ui/paned_window.h"
#include "ui/status_bar.h"
#include "ui/tool_tip.h"
#include "ui/style_sheet.h"
#include "ui/theme.h"
#include "ui/toolbar.h"
#include "ui/supervisor_view.h"
#include "ui/transcript_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

// The shown controls of a row, left to right, by their text.
QStringList shown_left_to_right(QWidget* row) {
    // Pairs each control's x position with its text, so that sorting the pairs gives the order on
    // the screen and not the order in which the children were created.
    std::vector<std::pair<int, QString>> shown;
    for (QWidget* w : row->findChildren<QWidget*>()) {
        // Asks for visibility relative to the row, so controls hidden for the current role drop
        // out whatever the state of the window around it.
        if (!w->isVisibleTo(row)) continue;
        QString text;
        // A label or button is listed by its text, a combo box by its object name in brackets,
        // because its shown text changes with the choice. Other widgets, such as plain containers,
        // are skipped.
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
        else if (auto* c = qobject_cast<QComboBox*>(w)) text = QStringLiteral("[%1]").arg(c->objectName());
        else continue;
        if (qobject_cast<QPushButton*>(w) && w->parentWidget()->objectName() == QStringLiteral("role_segment"))
            continue;  // the segment's halves are one control
        // A control may sit inside a nested container, so its corner is mapped to the row; its own
        // x() would count from its direct parent.
        shown.emplace_back(w->mapTo(row, QPoint(0, 0)).x(), text);
    }
    // Sorts by x first; two controls at the same x would fall back to the order of their texts.
    std::sort(shown.begin(), shown.end());
    QStringList out;
    for (const auto& [x, text] : shown) out << text;
    return out;
}

// Gives null when the toolbar has no child of that object name, and the callers use the result
// unchecked, so a renamed row must be renamed in the tests too.
QWidget* row(WindowHarness& h, const char* name) {
    return h.window->toolbar()->findChild<QWidget*>(QString::fromLatin1(name));
}

void choose_role(WindowHarness& h, const QString& role) {
    // Goes through the segment's button as a user does, then lets the toolbar lay itself out
    // again, because the row checks read positions.
    h.window->toolbar()->role_segment->segment_button(role)->click();
    QApplication::processEvents();
}

// The client role's first row offers the counsellor's gender. The segment's two buttons are left
// out of the listing, so only its label "角色" appears.
const QStringList kClientRow1 = {QStringLiteral("角色"), QStringLiteral("流派"), QStringLiteral("[therapy_menu]"),
                                 QStringLiteral("+"), QStringLiteral("✕"), QStringLiteral("咨询师性别"),
                                 QStringLiteral("[gender_combo]"), QStringLiteral("字体"), QStringLiteral("[font_combo]")};
// In the counsellor role the choice of client and client style stands before the therapy menu, and
// the gender choice is gone.
const QStringList kCounselorRow1 = {QStringLiteral("角色"), QStringLiteral("来访者"), QStringLiteral("👥 选择来访者"),
                                    QStringLiteral("来访者风格"), QStringLiteral("[client_style_menu]"),
                                    QStringLiteral("流派"), QStringLiteral("[therapy_menu]"), QStringLiteral("+"),
                                    QStringLiteral("✕"), QStringLiteral("字体"), QStringLiteral("[font_combo]")};
// The record button is shown in the client role only; the rest of the second row is the same in
// both roles.
const QStringList kClientRow2 = {QStringLiteral("📜 咨询记录"), QStringLiteral("结束咨询"), QStringLiteral("⏱ 00:00"),
                                 QStringLiteral("📤 导出"), QStringLiteral("⚙ 设置")};
const QStringList kCounselorRow2 = {QStringLiteral("结束咨询"), QStringLiteral("⏱ 00:00"), QStringLiteral("📤 导出"),
                                    QStringLiteral("⚙ 设置")};

}  // namespace

TEST(MainWindow, TitleAndSizes) {
    WindowHarness h;
    EXPECT_EQ(h.window->windowTitle(), QStringLiteral("Tessomir"));
    EXPECT_EQ(h.window->size(), QSize(1400, 860));
    EXPECT_EQ(h.window->minimumSize(), QSize(1200, 760));
}

TEST(MainWindow, RoleSwitchKeepsEveryControlInItsPlace) {
    WindowHarness h;
    h.show();
    EXPECT_EQ(h.window->toolbar()->role_segment->selected(), QStringLiteral("来访者"));
    EXPECT_EQ(shown_left_to_right(row(h, "toolbar_row1")), kClientRow1);
    EXPECT_EQ(shown_left_to_right(row(h, "toolbar_row2")), kClientRow2);

    choose_role(h, QStringLiteral("咨询师"));
    EXPECT_EQ(h.app->role(), QStringLiteral("咨询师"));
    EXPECT_EQ(shown_left_to_right(row(h, "toolbar_row1")), kCounselorRow1);
    EXPECT_EQ(shown_left_to_right(row(h, "toolbar_row2")), kCounselorRow2);

    // Switching back matters: a control that is hidden and then put in again at the end of its row
    // would pass the first switch and fail here.
    choose_role(h, QStringLiteral("来访者"));
    EXPECT_EQ(shown_left_to_right(row(h, "toolbar_row1")), kClientRow1);
    EXPECT_EQ(shown_left_to_right(row(h, "toolbar_row2")), kClientRow2);
}

TEST(MainWindow, StatusTextFollowsRoleGenderAndClient) {
    WindowHarness h;
    StatusBar* bar = h.window->status_bar();
    EXPECT_EQ(bar->status_text(), QStringLiteral("来访者 | 认知行为 | 咨询师音色: 女"));
    QComboBox* gender = h.window->toolbar()->gender_combo;
    gender->setCurrentIndex(1);
    // Changing the index in code does not emit activated(), which Qt keeps for a choice by the
    // user, so the test emits it to run the handler.
    emit gender->activated(1);
    EXPECT_EQ(bar->status_text(), QStringLiteral("来访者 | 认知行为 | 咨询师音色: 男"));
    choose_role(h, QStringLiteral("咨询师"));
    // The gender was just set to male, yet the counsellor role shows a random voice: the choice
    // belongs to the other role.
    EXPECT_EQ(bar->status_text(), QStringLiteral("咨询师 | 来访者: 未选择 | 认知行为 | 来访者音色: 随机"));
}

TEST(MainWindow, CounsellorStatusNamesTheCurrentClient) {
    test::TempHome seed;
    {
        // A real repository writes the file, so the test does not fix its format by hand. The
        // block ends the repository before the file is read back for the harness.
        ClientRepository repo(seed.file(QStringLiteral("clients.json")));
        auto profile = std::make_shared<ClientProfile>();
        profile->name = QStringLiteral("李明");
        repo.add(profile);
    }
    WindowHarness h({}, seed.read(QStringLiteral("clients.json")));
    choose_role(h, QStringLiteral("咨询师"));
    EXPECT_EQ(h.window->status_bar()->status_text(),
              QStringLiteral("咨询师 | 来访者: 李明 | 认知行为 | 来访者音色: 随机"));
    // The client was never picked in the window: the one saved profile is current from the start,
    // and the button carries the name in place of its prompt.
    EXPECT_EQ(h.window->toolbar()->manage_clients_btn->text(), QStringLiteral("👥 李明"));
}

TEST(MainWindow, TooltipShowsAfter500msAndNotWhenLeftEarlier) {
    WindowHarness h;
    h.show();
    ASSERT_EQ(h.window->tooltips().size(), 7u);
    ToolTip* tip = nullptr;
    // Finds the tip by its text, so the order of the tooltips does not matter, though their number
    // is fixed above.
    for (ToolTip* t : h.window->tooltips()) {
        if (t->text() == QStringLiteral("添加自定义流派")) tip = t;
    }
    ASSERT_NE(tip, nullptr);
    QWidget* button = h.window->toolbar()->add_therapy_btn;

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &enter);
    // The scheduler's time moves only when the test advances it, so 499 ms is exactly one short of
    // the delay and no real waiting is involved.
    h.scheduler.advance(499);
    EXPECT_EQ(tip->tip_window(), nullptr);
    QApplication::sendEvent(button, &leave);
    // Carries the time to 1499 ms after the enter, well past the point where a timer that the
    // leave had not cancelled would have fired.
    h.scheduler.advance(1000);
    EXPECT_EQ(tip->tip_window(), nullptr) << "left before the delay: no tip";

    QApplication::sendEvent(button, &enter);
    // The second enter starts a full new delay: nothing counts from the first visit, and the tip
    // shows at exactly 500 ms.
    h.scheduler.advance(500);
    ASSERT_NE(tip->tip_window(), nullptr);
    QLabel* window = tip->tip_window();
    EXPECT_EQ(window->text(), QStringLiteral("添加自定义流派"));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // The tip stands 25 pixels right of and below the button's top left corner, in screen
    // coordinates.
    EXPECT_EQ(window->pos(), button->mapToGlobal(QPoint(25, 25)));
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(tip->tip_window(), nullptr);
}

TEST(MainWindow, ShrinkingToMinimumKeepsToolbarAndStatusBarWhole) {
    WindowHarness h;
    h.show();
    const int toolbar_height = h.window->toolbar()->height();
    const int paned_height = h.window->paned()->height();
    h.window->resize(1200, 760);
    QApplication::processEvents();
    EXPECT_EQ(h.window->toolbar()->height(), toolbar_height);
    EXPECT_EQ(h.window->status_bar()->height(), 28);
    // QRect's bottom() is top + height - 1, so the last pixel row of a window 760 high is 759.
    EXPECT_EQ(h.window->status_bar()->geometry().bottom(), h.window->height() - 1);
    // The window loses 860 - 760 = 100 pixels of height, and the panes must give up all of them
    // while the toolbar and status bar keep theirs.
    EXPECT_EQ(h.window->paned()->height(), paned_height - 100);
}

TEST(MainWindow, InputLockDisablesBoxAndSendButtonOnly) {
    WindowHarness h;
    h.window->set_input_locked(true);
    EXPECT_FALSE(h.window->input_entry()->isEnabled());
    EXPECT_FALSE(h.window->send_btn()->isEnabled());
    // The supervisor's question can still be sent while the message box is locked.
    EXPECT_TRUE(h.window->supervisor_send_btn()->isEnabled());
    h.window->set_input_locked(false);
    EXPECT_TRUE(h.window->input_entry()->isEnabled());
    EXPECT_TRUE(h.window->send_btn()->isEnabled());
}

TEST(MainWindow, TypingFocusComesBackWithTheReply) {
    WindowHarness h;
    h.show();
    h.window->activateWindow();
    QApplication::setActiveWindow(h.window.get());
    h.window->input_entry()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(h.window->input_entry()->hasFocus());
    // Disabling a widget takes its focus away, so the window has to remember that the user was
    // typing and give the focus back when it unlocks.
    h.window->set_input_locked(true);
    QApplication::processEvents();
    EXPECT_FALSE(h.window->input_entry()->hasFocus());
    h.window->set_input_locked(false);
    QApplication::processEvents();
    EXPECT_TRUE(h.window->input_entry()->hasFocus());
}

TEST(MainWindow, EnterInMessageBoxSendsThroughTheEngine) {
    WindowHarness h;  // no chat key: the engine answers with its error line, the text stays
    h.show();
    InputBox* box = h.window->input_entry();
    box->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(box, QStringLiteral("hello"));
    QTest::keyClick(box, Qt::Key_Return);
    // The engine's answer in the transcript shows that Return got past the box; the text that
    // stays shows that the key added no break.
    EXPECT_TRUE(h.window->chat_display()->plain_text().contains(QStringLiteral("请先设置 API Key")));
    EXPECT_EQ(h.window->input_text(), QStringLiteral("hello")) << "no line break was added";
}

TEST(MainWindow, ShownPlaceholderReadsAsEmpty) {
    WindowHarness h;
    EXPECT_TRUE(h.window->input_entry()->binding()->placeholder_shown());
    // The document holds the placeholder at this moment, so input_text() must filter it; otherwise
    // the hint could be sent as a message.
    EXPECT_EQ(h.window->input_text(), QString());
    h.window->clear_placeholder();
    EXPECT_EQ(h.window->input_entry()->toPlainText(), QString());
}

TEST(MainWindow, ViewsAreReadOnlyButSelectable) {
    WindowHarness h;
    // The casts bring two different view classes to their common base, so one loop can check both.
    for (QTextEdit* view : {static_cast<QTextEdit*>(h.window->chat_display()),
                            static_cast<QTextEdit*>(h.window->supervisor_suggestion())}) {
        EXPECT_TRUE(view->isReadOnly());
        EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
}

TEST(MainWindow, SpaceBarTypesInTheBoxesAndIsPushToTalkElsewhere) {
    WindowHarness h;
    h.show();
    // Every press that starts a recording answers, here, with a box (no microphone on a test
    // machine) or a transcript line (no Baidu app id); count both.
    auto lines = [&] {
        // Only boxes with this title are counted, so another message would not be taken for a
        // recording attempt.
        const auto boxes = std::count_if(h.boxes.calls.begin(), h.boxes.calls.end(),
                                         [](const auto& c) { return c.title == QStringLiteral("缺少依赖"); });
        return static_cast<int>(boxes) +
               static_cast<int>(h.window->chat_display()->plain_text().count(QStringLiteral("请先配置百度语音API。")));
    };
    InputBox* box = h.window->input_entry();
    box->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(box, QStringLiteral("a b"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a b"));
    EXPECT_EQ(lines(), 0);

    // On the transcript the space bar records; a held key repeats without starting again.
    QWidget* transcript = h.window->chat_display();
    transcript->setFocus();
    QApplication::processEvents();
    QTest::keyPress(transcript, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an automatic repeat. Three of these follow the real
        // press, and none may start a recording.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(transcript, &repeat);
    }
    QTest::keyRelease(transcript, Qt::Key_Space);
    h.scheduler.run_posted();  // the box opens after the press
    // One press, three repeats and one release must give one answer in all, and the line below
    // checks that no blank reached the message box.
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a b"));
}

TEST(MainWindow, SupervisorColumnKeepsItsRequestedWidthAtTheStartSize) {
    WindowHarness h;
    h.show();
    PanedWindow* paned = h.window->paned();
    EXPECT_EQ(paned->widget(1)->width(), 300);
    EXPECT_GE(h.window->supervisor_entry()->width(), 100) << "the question box is not squeezed";
}

TEST(MainWindow, DraggingBackwardsSelectsTheSameTextAsForwards) {
    WindowHarness h;
    h.show();
    TranscriptView* view = h.window->chat_display();
    const QString text = view->plain_text();
    // Skips leading white space and goes two characters further, so the drag starts inside a text;
    // b is six characters on, so the selection should be the range from a up to but not including
    // b.
    int a = 0;
    while (a < text.size() && text.at(a).isSpace()) ++a;
    a += 2;
    const int b = a + 6;
    // One pixel inside the character's left edge, at half its height, is nearest to the position
    // before that character, so the drag ends where the indices say.
    const QPoint pa = view->char_rect(a).topLeft() + QPoint(1, view->char_rect(a).height() / 2);
    const QPoint pb = view->char_rect(b).topLeft() + QPoint(1, view->char_rect(b).height() / 2);
    auto drag = [&](QPoint from, QPoint to) {
        QWidget* area = view->viewport();
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
        // The move is built by hand to carry the left button as held, since a text edit extends
        // the selection only while that button is down.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(area->mapToGlobal(to)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
        return view->textCursor().selectedText();
    };
    const QString forwards = drag(pa, pb);
    // The press of the second drag clears the first selection, so this result comes from the
    // backward drag alone.
    const QString backwards = drag(pb, pa);
    EXPECT_EQ(forwards, text.mid(a, b - a));
    EXPECT_EQ(backwards, forwards);
    EXPECT_TRUE(view->isReadOnly()) << "selecting does not make the view writable";
}

// The toolbar's menus open with the toolbar's font in their lists, as a combo box given that font
// the ordinary way shows it (the list is built only when it first opens).
TEST(MainWindow, ToolbarMenusOpenWithTheToolbarFont) {
    // Under the program's style sheet, which keeps a widget from taking its parent's font.
    const QString old_sheet = qApp->styleSheet();
    // The style sheet belongs to the whole application, so the old one is kept and put back at the
    // end; otherwise the tests after this one would run under it.
    qApp->setStyleSheet(application_style_sheet());
    WindowHarness h;
    h.show();
    Toolbar* t = h.window->toolbar();
    for (QComboBox* menu : {t->therapy_menu, t->gender_combo, t->font_combo, t->client_style_menu}) {
        // The reference is an ordinary combo box with the same font and items. Comparing with it
        // avoids fixed font names and pixel sizes, which differ between machines.
        QComboBox plain;
        plain.setFont(theme_font(Theme::FONT_SIZE_NORMAL));
        for (int i = 0; i < menu->count(); ++i) plain.addItem(menu->itemText(i));
        EXPECT_EQ(menu->font(), plain.font()) << menu->objectName().toStdString();
        // Both lists must be open before they are compared, because opening is what builds them
        // and gives them their fonts.
        menu->showPopup();
        plain.showPopup();
        EXPECT_EQ(menu->view()->window()->font(), plain.view()->window()->font()) << menu->objectName().toStdString();
        EXPECT_EQ(menu->view()->font(), plain.view()->font()) << menu->objectName().toStdString();
        // The row height shows the font in actual use: a list could report the right font and
        // still lay out its rows for another.
        EXPECT_EQ(menu->view()->sizeHintForRow(0), plain.view()->sizeHintForRow(0)) << menu->objectName().toStdString();
        menu->hidePopup();
        plain.hidePopup();
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so a failed one still lets
    // this line run.
    qApp->setStyleSheet(old_sheet);
}

TEST(MainWindow, OneHeldPressOfTheTalkButtonWithoutAMicrophoneShowsOneBoxAfterThePress) {
    WindowHarness h;
    h.show();
    QPushButton* talk = h.window->voice_btn();
    auto boxes = [&] {
        return std::count_if(h.boxes.calls.begin(), h.boxes.calls.end(),
                             [](const auto& c) { return c.title == QStringLiteral("缺少依赖"); });
    };
    QTest::mousePress(talk, Qt::LeftButton);
    EXPECT_EQ(boxes(), 0) << "no box inside the press's handling";
    EXPECT_TRUE(talk->isDown()) << "the press reached the button";
    // Runs the work that the press posted. The box appears only now, after the button has finished
    // handling the press.
    h.scheduler.run_posted();
    EXPECT_EQ(boxes(), 1);
    QTest::mouseRelease(talk, Qt::LeftButton);
    // Runs posted work once more after the release, so that a second box queued by the release
    // would be counted.
    h.scheduler.run_posted();
    EXPECT_EQ(boxes(), 1);
    EXPECT_FALSE(talk->isDown());
    EXPECT_EQ(talk->text(), talk_button::IDLE_TEXT);
}

// An X server repeats a held key as release/press pairs of one timestamp; the toolkit does not
// always flag them. However the pairs come, one hold asks for one recording.
TEST(MainWindow, AHeldSpaceBarWithUnflaggedRepeatsAsksForOneRecording) {
    WindowHarness h;
    h.show();
    QWidget* transcript = h.window->chat_display();
    transcript->setFocus();
    QApplication::processEvents();
    auto space = [&](QEvent::Type type, unsigned long at) {
        // The event is built without the repeat flag, so only the timestamps can tell a repeat
        // from a new press.
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        event.setTimestamp(at);
        QApplication::sendEvent(transcript, &event);
    };
    space(QEvent::KeyPress, 1000);
    // The repeats begin 500 ms after the press and come every 33 ms, from 1500 to 2787: 40 pairs,
    // each release sharing its timestamp with the press that follows.
    for (unsigned long at = 1500; at < 2800; at += 33) {
        space(QEvent::KeyRelease, at);
        space(QEvent::KeyPress, at);
    }
    space(QEvent::KeyRelease, 2800);
    // The last release has no press after it, so the repeat gap must pass before the hold is known
    // to be over; only then is posted work run and counted.
    h.scheduler.advance(PushToTalk::kRepeatGapMs);
    h.scheduler.run_posted();
    const auto boxes = std::count_if(h.boxes.calls.begin(), h.boxes.calls.end(),
                                     [](const auto& c) { return c.title == QStringLiteral("缺少依赖"); });
    EXPECT_EQ(boxes, 1);
}
