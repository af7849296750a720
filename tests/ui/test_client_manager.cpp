// SPDX-License-Identifier: GPL-3.0-or-later
// The client manager driven as a user would: cards, selection, the context pop-up, choosing,
// deleting and random profiles, with the store on a temporary disk.
#include "test_dialog_support.h"

#include "support/dialog_fixtures.h"

#include "core/app_config.h"
#include "core/stores.h"
#include "support/temp_home.h"
#include "ui/dialogs/client_card.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/context_popup.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

using test::ScriptedBoxes;
using ui::ClientCard;
using ui::ClientManagerDialog;
using ui::ContextPopup;

// Drives the client manager dialog with simulated clicks and direct calls, against a repository on
// a temporary disk and message boxes whose answers are scripted. A test usually fills the
// repository, opens the dialog, acts on it, and then compares the cards, the recorded boxes and
// the events. The events list keeps callbacks in the order they ran, so it shows sequence as well
// as occurrence. Filling comes before opening, because the cards are read from what the repository
// holds. A question without a scripted answer counts as No.
class Manager : public test::ClientDialogFixture {
protected:
    // Takes the profiles by value so that they can be moved into the shared records the repository
    // holds; a test's own copy is not the stored object.
    void store(std::vector<ClientProfile> profiles) {
        for (auto& p : profiles) repo.add(std::make_shared<ClientProfile>(std::move(p)));
    }

    // Sets just the selection hook here. The "refresh" entries that tests expect in events are not
    // recorded by this method. The hook captures the fixture, which must therefore outlive the
    // dialog.
    std::unique_ptr<ClientManagerDialog> open() {
        ui::ClientManagerHooks hooks;
        hooks.select_client = [this](std::shared_ptr<ClientProfile> p) {
            events.push_back(QStringLiteral("select ") + p->name);
            chosen = p;
        };
        return open_manager_with(hooks);
    }

    // Names come in card order, so comparing the list checks position as well as content.
    QStringList card_names(const ClientManagerDialog& d) const {
        QStringList names;
        for (ClientCard* c : d.cards()) names << c->name_label()->text();
        return names;
    }

    // Keeps the very pointer handed to the hook, so a test can compare identity and not just the
    // name. Stays null until a client is chosen.
    std::shared_ptr<ClientProfile> chosen;
};

TEST_F(Manager, EmptyStoreShowsOnlyTheEmptyTextAndChoosingAsksForASelection) {
    auto d = open();
    EXPECT_TRUE(d->cards().empty());
    EXPECT_TRUE(d->empty_label()->isVisible());
    EXPECT_EQ(d->empty_label()->text(), QStringLiteral("还没有来访者档案\n点击下方「添加」或「随机生成」创建一位吧"));

    // Choosing with nothing selected must leave the dialog open and run no callback; the user just
    // gets the hint.
    QTest::mouseClick(d->choose_button(), Qt::LeftButton);
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("请先选择一位来访者。")));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Manager, CardsShowNameMetaLineAndRoundBadge) {
    // The second argument is the number of recorded rounds, which the badge shows as 2 below.
    ClientProfile long_emotion = test::profile_named(QStringLiteral("甲"), 2);
    long_emotion.age = 33;
    long_emotion.gender = QStringLiteral("男性");
    // 30 characters, one of them outside the BMP: the cut is by characters, not UTF-16 units.
    long_emotion.emotion_state = QStringLiteral("😀") + QString(29, QChar(u'愁'));
    ClientProfile no_emotion = test::profile_named(QStringLiteral("乙"));
    no_emotion.emotion_state.clear();
    store({long_emotion, no_emotion});

    auto d = open();
    EXPECT_FALSE(d->empty_label()->isVisible());
    ASSERT_EQ(d->cards().size(), 2u);
    // The emotion text is cut to 24 characters: the emoji counts as one and 23 of the 29 others
    // remain. Counting UTF-16 units would keep one fewer, as the emoji takes two.
    EXPECT_EQ(d->cards()[0]->meta_label()->text(),
              QStringLiteral("33岁 · 男性 · 😀") + QString(23, QChar(u'愁')));
    EXPECT_EQ(d->cards()[0]->badge_label()->text(), QStringLiteral("2 轮记录"));
    EXPECT_EQ(d->cards()[1]->meta_label()->text(), QStringLiteral("30岁 · 女性 · 未填写情绪状态"));
    EXPECT_EQ(d->cards()[1]->badge_label()->text(), QStringLiteral("0 轮记录"));
    EXPECT_EQ(d->current_edit_index(), -1);   // the current client is not preselected
}

TEST_F(Manager, EveryPieceOfACardSelectsItAndOnlyOneCardIsSelected) {
    store({test::profile_named(QStringLiteral("甲")), test::profile_named(QStringLiteral("乙")),
           test::profile_named(QStringLiteral("丙"))});
    auto d = open();
    using Piece = QWidget* (*)(ClientCard*);
    // The labels cover much of a card, so a click usually lands on a child widget. Each piece is
    // tried by itself to show that the click still reaches the card.
    const Piece pieces[] = {
        [](ClientCard* c) -> QWidget* { return c; },
        [](ClientCard* c) -> QWidget* { return c->avatar_label(); },
        [](ClientCard* c) -> QWidget* { return c->column(); },
        [](ClientCard* c) -> QWidget* { return c->name_label(); },
        [](ClientCard* c) -> QWidget* { return c->meta_label(); },
        [](ClientCard* c) -> QWidget* { return c->badge_label(); },
    };
    int target = 0;
    for (Piece piece : pieces) {
        // The target runs 1, 2, 0, 1, 2, 0, so each click goes to a card that is not selected yet.
        // A piece that ignored the click would leave the old index behind and fail.
        target = (target + 1) % 3;
        QTest::mouseClick(piece(d->cards()[static_cast<size_t>(target)]), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(d->current_edit_index(), target);
        // Checks the other cards too, which catches an old highlight that was not removed.
        for (ClientCard* c : d->cards()) EXPECT_EQ(c->is_selected(), c->index() == target);
    }
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Manager, DoubleClickClosesThenRefreshesThenChoosesTheReReadProfile) {
    store({test::profile_named(QStringLiteral("甲")), test::profile_named(QStringLiteral("乙"))});
    auto d = open();
    // Holding the old record keeps its address in use, so the later inequality cannot fail by
    // chance through a new record placed at the same address.
    const auto before = repo.at(1);
    QTest::mouseDClick(d->cards()[1]->meta_label(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(d->isVisible());
    // The order matters: the refresh comes first, and the profile handed over afterwards is the
    // re-read record, not the one the card was built from.
    EXPECT_EQ(events, (QStringList{QStringLiteral("refresh"), QStringLiteral("select 乙")}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen, repo.at(1));   // the store's own record after the re-read
    EXPECT_NE(chosen, before);
}

TEST_F(Manager, DeleteQuestionNamesTheRoundsOnlyWhenThereAreSome) {
    store({test::profile_named(QStringLiteral("甲")), test::profile_named(QStringLiteral("乙"), 3)});
    auto d = open();
    d->select(0);
    d->delete_client();
    d->select(1);
    d->delete_client();
    // The calls are indexed below, so a missing question has to stop the test here.
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("删除"));
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("确定要删除来访者「甲」吗？"));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("确定要删除来访者「乙」吗？\n该来访者有 3 轮咨询记录，删除后将一并丢失。"));
    EXPECT_EQ(repo.count(), 2);   // both answered No
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Manager, SelectionAfterDeletionStaysByPosition) {
    store({test::profile_named(QStringLiteral("甲")), test::profile_named(QStringLiteral("乙")),
           test::profile_named(QStringLiteral("丙"))});
    auto d = open();

    // Scripts a yes for the coming question; without it the deletion would be declined, as in the
    // test above.
    boxes.answers = {true};
    d->select(1);
    d->delete_client();
    EXPECT_EQ(card_names(*d), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
    // Deleting index 1 of three moves 丙 from 2 to 1, and the selection keeps the number 1, so it
    // now means a different client.
    EXPECT_EQ(d->current_edit_index(), 1);   // the card that moved up
    EXPECT_TRUE(d->cards()[1]->is_selected());
    EXPECT_EQ(events, QStringList{QStringLiteral("refresh")});
    // A second repository on the same path reads the file afresh, so the count does not come from
    // the memory of the first.
    EXPECT_EQ(ClientRepository(repo.path()).count(), 2);   // on disk too

    boxes.answers = {true};
    d->delete_client();   // the selected last card
    EXPECT_EQ(card_names(*d), QStringList{QStringLiteral("甲")});
    // Index 1 was deleted from two cards, leaving index 0 alone. Position 1 no longer exists, so
    // the selection is dropped instead of moving to the remaining card.
    EXPECT_EQ(d->current_edit_index(), -1);
    for (ClientCard* c : d->cards()) EXPECT_FALSE(c->is_selected());
}

TEST_F(Manager, RandomProfileIsStoredListedAndRefreshedWithoutChangingTheSelection) {
    store({test::profile_named(QStringLiteral("甲"))});
    auto d = open();
    d->select(0);
    QTest::mouseClick(d->random_button(), Qt::LeftButton);
    ASSERT_EQ(d->cards().size(), 2u);
    // The new profile is added at the end and marked by its name suffix, so existing indexes, the
    // selected one included, keep their meaning.
    EXPECT_TRUE(d->cards()[1]->name_label()->text().endsWith(QStringLiteral("（随机）")));
    EXPECT_EQ(d->current_edit_index(), 0);
    EXPECT_EQ(events, QStringList{QStringLiteral("refresh")});
    EXPECT_EQ(ClientRepository(repo.path()).count(), 2);
}

TEST_F(Manager, AFailedStoreWriteStopsBeforeTheListAndTheCallback) {
    // The store's file lies under a regular file, so no write can succeed.
    home.write(QStringLiteral("blocker"), "x");
    // The path needs "blocker" to be a directory, but it was just written as a plain file.
    ClientRepository broken(home.file(QStringLiteral("blocker/clients.json")));
    ui::ClientManagerHooks hooks;
    hooks.refresh = [this] { events.push_back(QStringLiteral("refresh")); };
    // Built directly, because this test needs its own repository in place of the fixture's; that
    // is also why the refresh hook is set by hand above.
    ClientManagerDialog d(nullptr, broken, config, hooks, boxes);
    d.random_client();
    EXPECT_TRUE(d.cards().empty());      // the list was not rebuilt
    // The record was added in memory before the write failed and is not rolled back, so the
    // repository holds one client while the dialog shows no card.
    EXPECT_EQ(broken.count(), 1);        // the change stays in memory
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(boxes.calls.empty());    // and no box is shown
}

TEST_F(Manager, RightClickOpensOnePopupWhoseEntriesCloseItBeforeRunning) {
    store({test::profile_named(QStringLiteral("甲")), test::profile_named(QStringLiteral("乙"))});
    auto d = open();
    // A right click on a child label does two things: it selects the card and opens the pop-up for
    // it.
    QTest::mouseClick(d->cards()[1]->name_label(), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(d->current_edit_index(), 1);
    // A QPointer turns null when its widget is destroyed, so the later checks can accept a closed
    // pop-up whether it was hidden or already deleted.
    QPointer<ContextPopup> first = d->popup();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    QStringList texts;
    // Buttons are looked up by entry, so this ties each entry to its text but does not check their
    // order on screen.
    for (auto entry : {ContextPopup::Entry::Choose, ContextPopup::Entry::History, ContextPopup::Entry::Edit,
                       ContextPopup::Entry::Upload, ContextPopup::Entry::Delete}) {
        texts << first->button(entry)->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("✓ 开始对话"), QStringLiteral("📜 查看历史"), QStringLiteral("✏️ 编辑资料"),
                                  QStringLiteral("📄 上传资料"), QStringLiteral("🗑️ 删除来访者")}));

    // Another right click replaces the pop-up.
    QTest::mouseClick(d->cards()[0]->badge_label(), Qt::RightButton, {}, QPoint(3, 3));
    QPointer<ContextPopup> second = d->popup();
    EXPECT_TRUE(!first || !first->isVisible());
    ASSERT_TRUE(second);
    EXPECT_EQ(d->current_edit_index(), 0);

    // Escape closes it and runs nothing.
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_FALSE(second && second->isVisible());
    EXPECT_TRUE(boxes.calls.empty());

    // The delete entry closes the pop-up, then asks.
    QTest::mouseClick(d->cards()[1], Qt::RightButton, {}, QPoint(3, 3));
    QPointer<ContextPopup> third = d->popup();
    // The answer must be in place before the click, because the question is asked while the click
    // is being handled.
    boxes.answers = {true};
    QTest::mouseClick(third->button(ContextPopup::Entry::Delete), Qt::LeftButton);
    EXPECT_FALSE(third && third->isVisible());
    // A count of one also confirms that opening and replacing pop-ups earlier in the test showed
    // no box.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("确定要删除来访者「乙」吗？"));
    EXPECT_EQ(card_names(*d), QStringList{QStringLiteral("甲")});
}

TEST_F(Manager, HistoryOfAProfileWithoutRoundsOpensNothing) {
    store({test::profile_named(QStringLiteral("甲"))});
    auto d = open();
    d->view_history();
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("请先选择一位来访者。")));
    // Forgets the first hint, so that the next check sees just the box from the second attempt.
    boxes.calls.clear();
    d->select(0);
    d->view_history();
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("该来访者暂无对话记录。")));
    // Neither attempt may leave a history window behind, not even a hidden one.
    EXPECT_EQ(d->history(), nullptr);
}

}  // namespace
}  // namespace tessomir
