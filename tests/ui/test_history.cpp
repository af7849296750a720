// SPDX-License-Identifier: GPL-3.0-or-later
// The two saved-round viewers: numbering, transcript colours, delete and load guards.
#include "test_dialog_support.h"

#include "support/dialog_fixtures.h"

#include "core/app_config.h"
#include "core/stores.h"
#include "support/temp_home.h"
#include "ui/dialogs/client_history_dialog.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/session_history_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

using test::ScriptedBoxes;
using ui::ClientHistoryDialog;
using ui::ClientManagerDialog;
using ui::SessionHistoryDialog;

// Collects the texts in row order, so comparing the result also checks the sorting of the list.
QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// (text, foreground colour) of each speaker line of a transcript view.
std::vector<std::pair<QString, QString>> speaker_lines(const QTextEdit* view) {
    // Walks the document block by block; a line's colour is taken from its first fragment.
    std::vector<std::pair<QString, QString>> out;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        // Message lines are indented by two spaces, so a message that happens to end in a colon is
        // not mistaken for a speaker. The colon test also rules out empty blocks, which have no
        // fragment to read below.
        if (b.text().endsWith(QLatin1Char(':')) && !b.text().startsWith(QStringLiteral("  "))) {
            const QTextCharFormat f = b.begin().fragment().charFormat();
            out.emplace_back(b.text(), f.foreground().color().name(QColor::HexRgb).toUpper());
        }
    }
    return out;
}

// Item views take mouse events on their viewport, and visualItemRect is in viewport coordinates,
// so the click goes there. It selects the row the way a user would, which makes the dialog show
// that round.
void select_row(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Distances in pixels, filled by position: {10, 20, 25, 15} reads from the top of the window to
// the bottom.
struct VerticalGaps {
    int top;           // window edge to header
    int header_gap;    // header to panes
    int panes_gap;     // panes to buttons
    int bottom;        // buttons to window edge
};

// Waits until the window is exposed, because the geometries are not final before the layout has
// run. The assertion leaves just this helper, not the calling test.
void expect_vertical_gaps(QWidget* window, const ui::RoundViewerWidgets& w, VerticalGaps gaps) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect title = w.title->geometry();
    const QRect count = w.count->geometry();
    const QRect panes = w.splitter->geometry();
    // The union covers the whole button row, so a button that sits higher or lower than its
    // neighbours still counts.
    const QRect buttons = w.delete_button->geometry() | w.load_button->geometry() | w.close_button->geometry();
    EXPECT_EQ(std::min(title.top(), count.top()), gaps.top);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A header whose bottom
    // is 39 and panes whose top is 60 are 60 - 40 = 20 pixels apart.
    EXPECT_EQ(panes.top() - (std::max(title.bottom(), count.bottom()) + 1), gaps.header_gap);
    EXPECT_EQ(buttons.top() - (panes.bottom() + 1), gaps.panes_gap);
    EXPECT_EQ(window->height() - (buttons.bottom() + 1), gaps.bottom);
}

// The load hook records the round number and client name in `events` instead of loading, so a test
// can read what was asked for and in which order.
class ClientHistory : public test::ClientDialogFixture {
protected:
    // The caller owns the manager. The hook captures `this`, so the manager has to go before the
    // fixture does; a local variable in the test body ensures that.
    std::unique_ptr<ClientManagerDialog> open_manager() {
        ui::ClientManagerHooks hooks;
        hooks.load_session = [this](std::shared_ptr<Session> round, std::shared_ptr<ClientProfile> profile) {
            events.push_back(QStringLiteral("load %1 of %2").arg(round->round).arg(profile->name));
        };
        return open_manager_with(hooks);
    }
};

TEST_F(ClientHistory, HeaderPanesAndButtonsKeepTheirVerticalGaps) {
    repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"), 1)));
    auto d = open_manager();
    d->select(0);
    d->view_history();
    // A QPointer turns null when its dialog is destroyed, so the tests can hold on to a window
    // that may be closed, deleted or replaced.
    QPointer<ClientHistoryDialog> h = d->history();
    ASSERT_TRUE(h);
    // Ten around the header and around the panes, fifteen around the button row.
    expect_vertical_gaps(h, h->widgets(), {10, 20, 25, 15});
    h->close();
}

// After round 2 of 3 is deleted, the former third entry reads 第 2 轮 but keeps its time
// 2025-03-03T09:13. The time shows which round survived, the number just its position.
TEST_F(ClientHistory, EntriesAreNumberedByPositionAndRenumberedAfterADeletion) {
    ClientProfile p = test::profile_named(QStringLiteral("甲"), 3);
    repo.add(std::make_shared<ClientProfile>(p));
    auto d = open_manager();
    d->select(0);
    d->view_history();
    QPointer<ClientHistoryDialog> h = d->history();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->windowTitle(), QStringLiteral("「甲」对话历史"));
    EXPECT_EQ(h->widgets().title->text(), QStringLiteral("📜 甲 的咨询记录"));
    EXPECT_EQ(h->widgets().count->text(), QStringLiteral("共 3 轮"));
    EXPECT_EQ(entries(h->widgets().list),
              (QStringList{QStringLiteral("第 1 轮 - 2025-03-01T09:11"), QStringLiteral("第 2 轮 - 2025-03-02T09:12"),
                           QStringLiteral("第 3 轮 - 2025-03-03T09:13")}));

    select_row(h->widgets().list, 1);
    // The answer must be queued before the click, because the confirmation is asked while the
    // click is being handled.
    boxes.answers = {true};
    QTest::mouseClick(h->widgets().delete_button, Qt::LeftButton);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("删除"));
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("确定要删除第 2 轮对话吗？"));
    EXPECT_EQ(events, QStringList{QStringLiteral("refresh")});
    // Covers both outcomes: the old window may be deleted, which nulls the pointer, or merely
    // hidden.
    EXPECT_FALSE(h && h->isVisible());   // replaced by a fresh window

    QPointer<ClientHistoryDialog> fresh = d->history();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.data(), h.data());
    EXPECT_EQ(entries(fresh->widgets().list),
              (QStringList{QStringLiteral("第 1 轮 - 2025-03-01T09:11"), QStringLiteral("第 2 轮 - 2025-03-03T09:13")}));
    // A second repository on the same path reads the file again, so this checks what was stored
    // and not just what `repo` holds in memory.
    EXPECT_EQ(ClientRepository(repo.path()).at(0)->sessions.size(), 2u);
    EXPECT_EQ(d->cards().size(), 1u);
}

// Two boxes appear in order: the confirmation at index 0, then the notice that no rounds remain at
// index 1. The manager stays open, without a history window.
TEST_F(ClientHistory, DeletingTheOnlyRoundClosesTheWindowWithTheNoRoundsBox) {
    repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"), 1)));
    auto d = open_manager();
    d->select(0);
    d->view_history();
    QPointer<ClientHistoryDialog> h = d->history();
    select_row(h->widgets().list, 0);
    boxes.answers = {true};
    h->delete_selected();
    EXPECT_FALSE(h && h->isVisible());
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("该来访者暂无对话记录。"));
    EXPECT_EQ(d->history(), nullptr);
    EXPECT_TRUE(d->isVisible());
}

// Before a round is shown, delete and load both answer with the same notice. Afterwards they
// differ: delete goes by the selection, load by the round on display.
TEST_F(ClientHistory, GuardsBeforeARoundIsShownAndWithTheSelectionCleared) {
    repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"), 2)));
    auto d = open_manager();
    d->select(0);
    d->view_history();
    QPointer<ClientHistoryDialog> h = d->history();
    h->delete_selected();
    h->load_shown();
    ASSERT_EQ(boxes.calls.size(), 2u);
    for (const auto& call : boxes.calls) {
        EXPECT_EQ(call.title, QStringLiteral("提示"));
        EXPECT_EQ(call.text, QStringLiteral("请先选择一轮对话。"));
    }
    boxes.calls.clear();

    select_row(h->widgets().list, 1);
    // Clearing the selection leaves the round on display, which separates the two conditions.
    h->widgets().list->clearSelection();
    h->delete_selected();   // shown but nothing selected: nothing happens
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(repo.at(0)->sessions.size(), 2u);
    h->load_shown();        // load still loads the shown round, and closes both windows
    EXPECT_EQ(events, QStringList{QStringLiteral("load 2 of 甲")});
    EXPECT_FALSE(h && h->isVisible());
    EXPECT_FALSE(d->isVisible());
}

TEST_F(ClientHistory, LoadClosesBothWindowsEvenWhenTheLoadIsDeclined) {
    repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"), 1)));
    auto d = open_manager();
    d->select(0);
    d->view_history();
    QPointer<ClientHistoryDialog> h = d->history();
    select_row(h->widgets().list, 0);
    // The hook returns nothing, so the dialog cannot learn whether the round was accepted, and
    // both windows close either way.
    QTest::mouseClick(h->widgets().load_button, Qt::LeftButton);   // load_session records only: "declined"
    EXPECT_EQ(events, QStringList{QStringLiteral("load 1 of 甲")});
    EXPECT_FALSE(h && h->isVisible());
    EXPECT_FALSE(d->isVisible());
}

// 旁白 is neither of the two roles and gets a third, grey colour, so an unexpected speaker is still
// printed.
TEST_F(ClientHistory, TranscriptColoursEachSpeakerLineByItsSpeaker) {
    ClientProfile p = test::profile_named(QStringLiteral("甲"));
    p.sessions.push_back(test::round_with(1, QStringLiteral("2025-03-01T09:00:00.000000"),
                                          {{QStringLiteral("咨询师"), QStringLiteral("你好")},
                                           {QStringLiteral("来访者"), QStringLiteral("我睡不着")},
                                           {QStringLiteral("旁白"), QStringLiteral("沉默")}}));
    p.sessions.push_back(test::round_with(2, QStringLiteral("2025-03-02T09:00:00.000000")));
    repo.add(std::make_shared<ClientProfile>(p));
    auto d = open_manager();
    d->select(0);
    d->view_history();
    QPointer<ClientHistoryDialog> h = d->history();
    select_row(h->widgets().list, 0);
    const QTextEdit* view = h->widgets().transcript;
    // Each message is the speaker with a colon, the text indented by two spaces, and an empty
    // line, the last message included.
    EXPECT_EQ(view->toPlainText(), QStringLiteral("咨询师:\n  你好\n\n来访者:\n  我睡不着\n\n旁白:\n  沉默\n\n"));
    const auto lines = speaker_lines(view);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, QStringLiteral("#2E86C1"));
    EXPECT_EQ(lines[1].second, QStringLiteral("#28B463"));
    EXPECT_EQ(lines[2].second, QStringLiteral("#333333"));
    EXPECT_TRUE(view->isReadOnly());

    // Moving from a filled round to an empty one shows that the old transcript is cleared and not
    // left standing.
    select_row(h->widgets().list, 1);   // a round without messages: an empty view
    EXPECT_TRUE(view->toPlainText().isEmpty());
}

TEST_F(ClientHistory, AFailedStoreWriteLeavesTheWindowOpenWithoutRefreshing) {
    // A plain file now stands where the store path needs a directory, so writing
    // blocker/clients.json fails without any change to permissions.
    home.write(QStringLiteral("blocker"), "x");
    ClientRepository broken(home.file(QStringLiteral("blocker/clients.json")));
    auto profile = std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"), 2));
    bool after_delete = false;
    // The dialog is built directly, without a manager, so the callback flag alone tells whether a
    // refresh was requested.
    ClientHistoryDialog h(nullptr, broken, profile, [&] { after_delete = true; }, {}, boxes);
    h.show();
    select_row(h.widgets().list, 0);
    boxes.answers = {true};
    h.delete_selected();
    EXPECT_TRUE(h.isVisible());
    EXPECT_FALSE(after_delete);
    // The round leaves the profile although the write failed: of two rounds one remains in memory,
    // while the window stays open and the callback is not run.
    EXPECT_EQ(profile->sessions.size(), 1u);   // gone from memory only
}

// ---- SessionHistoryDialog ----------------------------------------------------------------

class SessionHistory : public ::testing::Test {
protected:
    SessionHistory() : store(home.file(QStringLiteral("client_mode_sessions.json"))) {}
    // A viewer left open would stay the active modal window for the tests that follow it.
    ~SessionHistory() override { delete viewer.data(); }
    // `number` becomes the last digit of the day, so 3 gives 2025-04-13; keep it to one digit for
    // a valid date. A call without `lines` stores one message from 来访者.
    void add(int number, std::vector<std::pair<QString, QString>> lines = {{QStringLiteral("来访者"), QStringLiteral("嗯")}}) {
        store.add(std::make_shared<Session>(
            test::round_with(number, QStringLiteral("2025-04-1%1T20:30:45.123456").arg(number), std::move(lines))));
    }
    // Gives null when the store is empty. The result is also kept in `viewer`, which tests use to
    // see whether the window still exists.
    SessionHistoryDialog* open() {
        viewer = ui::open_client_mode_history(nullptr, store, [this](std::shared_ptr<Session> s) {
            loaded.push_back(s->round);
        }, boxes);
        return viewer;
    }
    // Must stay declared before `store`: members are built in declaration order, and the store's
    // path comes from `home`.
    test::TempHome home;
    ClientModeSessionStore store;
    ScriptedBoxes boxes;
    QPointer<SessionHistoryDialog> viewer;
    std::vector<int> loaded;
};

TEST_F(SessionHistory, AnEmptyStoreShowsTheHintAndOpensNothing) {
    EXPECT_EQ(open(), nullptr);
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"),
                           QStringLiteral("暂无咨询记录。结束咨询时可选择保存当前对话。")));
}

// Unlike the client viewer, this one shows the stored number, so 1, 3, 3 stays as it is. Two rows
// can then read the same, and the row index tells them apart: the click on row 1 must select the
// first 3. Times are cut after the minutes.
TEST_F(SessionHistory, EntriesShowStoredNumbersWithGapsAndRepeats) {
    add(1);
    add(3);
    add(3);
    open();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("我的咨询记录"));
    EXPECT_EQ(viewer->widgets().title->text(), QStringLiteral("📜 我的咨询记录"));
    EXPECT_EQ(viewer->widgets().count->text(), QStringLiteral("共 3 轮"));
    EXPECT_EQ(entries(viewer->widgets().list),
              (QStringList{QStringLiteral("第 1 轮 - 2025-04-11T20:30"), QStringLiteral("第 3 轮 - 2025-04-13T20:30"),
                           QStringLiteral("第 3 轮 - 2025-04-13T20:30")}));
    select_row(viewer->widgets().list, 1);
    EXPECT_EQ(viewer->selected_index(), 1);
    const auto lines = speaker_lines(viewer->widgets().transcript);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, QStringLiteral("#2980B9"));   // the client colour of the theme
}

TEST_F(SessionHistory, HeaderPanesAndButtonsKeepTheirVerticalGaps) {
    add(1);
    open();
    ASSERT_TRUE(viewer);
    expect_vertical_gaps(viewer, viewer->widgets(), {16, 8, 10, 16});
    viewer->close();
}

// The confirmation names the stored number 4 although the round is in row 0. With its last round
// gone this viewer stays open, empty and with index -1, where the client viewer closes.
TEST_F(SessionHistory, DeletingTheLastRoundLeavesTheViewerOpenAndEmpty) {
    add(4);
    open();
    viewer->delete_selected();
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("请先选择一轮对话。")));
    // Drops the notice from the guard, so the next check sees just the confirmation.
    boxes.calls.clear();
    select_row(viewer->widgets().list, 0);
    boxes.answers = {true};
    QTest::mouseClick(viewer->widgets().delete_button, Qt::LeftButton);
    EXPECT_TRUE(boxes.only(QStringLiteral("question"), QStringLiteral("删除"), QStringLiteral("确定要删除第 4 轮咨询记录吗？")));
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->widgets().list->count(), 0);
    EXPECT_EQ(viewer->widgets().count->text(), QStringLiteral("共 0 轮"));
    EXPECT_EQ(viewer->selected_index(), -1);
    EXPECT_EQ(ClientModeSessionStore(store.path()).count(), 0);
}

TEST_F(SessionHistory, ARoundWithoutMessagesIsRefusedAndOthersLoadAndClose) {
    // The explicit empty list replaces the default message and makes a round without a transcript.
    add(1, {});
    add(2);
    open();
    select_row(viewer->widgets().list, 0);
    viewer->load_selected();
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("该轮对话没有记录。")));
    EXPECT_TRUE(viewer && viewer->isVisible());
    EXPECT_TRUE(loaded.empty());

    // The refusal left the viewer open, so the same window can go on to load round 2; the callback
    // receives it and the viewer closes.
    select_row(viewer->widgets().list, 1);
    QTest::mouseClick(viewer->widgets().load_button, Qt::LeftButton);
    EXPECT_EQ(loaded, std::vector<int>{2});
    EXPECT_FALSE(viewer && viewer->isVisible());
}

TEST_F(SessionHistory, TheViewerKeepsNoCopyAndAsksForTheRoundsEachTime) {
    std::vector<std::shared_ptr<Session>> rounds = {
        std::make_shared<Session>(test::round_with(7, QStringLiteral("2025-05-01T08:00:00.000000"),
                                                   {{QStringLiteral("咨询师"), QStringLiteral("旧")}}))};
    int asked = 0;
    // The callback captures `rounds` by reference, so a later change to the vector shows up the
    // next time the dialog asks.
    SessionHistoryDialog d(nullptr, QStringLiteral("标题"), [&] {
        ++asked;
        return rounds;
    }, {}, {}, boxes);
    // Asking during construction is allowed; what counts is that more requests follow once a row
    // is selected.
    const int after_open = asked;
    // Puts a new Session in the slot and leaves the old one untouched. A dialog that had kept the
    // earlier pointer would still show 旧.
    rounds[0] = std::make_shared<Session>(test::round_with(7, QStringLiteral("2025-05-01T08:00:00.000000"),
                                                           {{QStringLiteral("咨询师"), QStringLiteral("新")}}));
    d.show();
    select_row(d.widgets().list, 0);
    EXPECT_GT(asked, after_open);
    EXPECT_TRUE(d.widgets().transcript->toPlainText().contains(QStringLiteral("新")));
    // Without on_delete/on_load the buttons still run their guards and reload/close.
    boxes.answers = {true};
    // The question is answered with yes, but no delete callback was given. The reload asks for the
    // rounds again and gets the same single one.
    d.delete_selected();
    EXPECT_EQ(d.widgets().list->count(), 1);   // nothing deleted it
}

}  // namespace
}  // namespace tessomir
