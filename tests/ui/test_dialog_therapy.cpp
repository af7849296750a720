// SPDX-License-Identifier: GPL-3.0-or-later
// Adding and deleting custom therapy approaches through the dialogs, with the file on disk.
#include "test_dialog_support.h"

#include "core/custom_therapies.h"
#include "engine/therapy_list.h"
#include "support/temp_home.h"
#include "ui/dialogs/therapy_dialogs.h"

#include <memory>

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Adding and deleting a therapy approach is run against a real TherapyList and its file, with the
// questions and messages answered by scripted boxes. The dialog functions reach the list only
// through the hooks, which forward changes to it and record what the menu would show and which
// approach was started. A test scripts the texts or answers first, calls the function, then
// compares the box calls, the list, the file and the records. When a test writes the file itself,
// it must call load() afterwards, because the list was already read in the constructor.
class Therapies : public ::testing::Test {
protected:
    Therapies() : file(home.file(QStringLiteral("custom_therapies.json"))) {
        // The hooks capture the fixture and look up the list at each call, so load() can replace
        // the list without setting them again.
        hooks.add = [this](const QString& name) { return list->add(name); };
        hooks.is_custom = [this](const QString& name) { return list->is_custom(name); };
        hooks.remove = [this](const QString& name) { return list->remove(name); };
        hooks.show_list = [this](const QString& shown) {
            // The entries and the shown name are kept apart, so a test can check both what the
            // menu offers and what it has selected.
            menu = list->all_therapies();
            menu_shows = shown;
        };
        hooks.set_therapy = [this](const QString& t) { started << t; };
        load();
    }
    // The engine's list as it starts from the file now.
    void load() { list = std::make_unique<TherapyList>(file); }
    // The reference points into the current list, so it must not be held across load().
    const QStringList& custom() const { return list->custom_therapies(); }
    // The home is declared before the path, because members are initialised in this order and the
    // path is made from the home.
    test::TempHome home;
    QString file;
    std::unique_ptr<TherapyList> list;
    test::ScriptedBoxes boxes;
    ui::TherapyListHooks hooks;
    QStringList menu;
    QString menu_shows;
    QStringList started;
};

TEST_F(Therapies, AddingAsksTrimsAndRefusesExistingNames) {
    // Without its spaces the name is 认知行为, which is already in the list. So two calls are
    // expected: the question, then the warning.
    boxes.texts = {QStringLiteral(" 认知行为 ")};
    EXPECT_FALSE(ui::add_custom_therapy(nullptr, hooks, boxes));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].kind, QStringLiteral("get_text"));
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("添加流派"));
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("请输入新流派名称："));
    EXPECT_EQ(boxes.calls[1].kind, QStringLiteral("warning"));
    EXPECT_EQ(boxes.calls[1].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("该流派已存在。"));
    EXPECT_TRUE(custom().isEmpty());
    // A refused name must not even create the file.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Therapies, OnlySpacesOrCancelDoNothingAtAll) {
    // One scripted text for each call below: only spaces first, then nullopt for a cancelled
    // question.
    boxes.texts = {QStringLiteral("   "), std::nullopt};
    EXPECT_FALSE(ui::add_custom_therapy(nullptr, hooks, boxes));
    EXPECT_FALSE(ui::add_custom_therapy(nullptr, hooks, boxes));
    // A blank name is dropped silently, so no warning may follow the question.
    for (const auto& call : boxes.calls) EXPECT_EQ(call.kind, QStringLiteral("get_text"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(menu.isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Therapies, ANewNameIsWrittenShownAndStarted) {
    boxes.texts = {QStringLiteral("  叙事疗法 ")};
    EXPECT_TRUE(ui::add_custom_therapy(nullptr, hooks, boxes));
    EXPECT_EQ(custom(), QStringList{QStringLiteral("叙事疗法")});
    // Read back from disk, so a name that was added only in memory would fail here.
    EXPECT_EQ(load_custom_therapies(file), custom());
    // The new approach comes after the built-in ones, and the first of those keeps its place.
    EXPECT_EQ(menu.last(), QStringLiteral("叙事疗法"));
    EXPECT_EQ(menu.first(), QStringLiteral("精神分析"));
    EXPECT_EQ(menu_shows, QStringLiteral("叙事疗法"));
    EXPECT_EQ(started, QStringList{QStringLiteral("叙事疗法")});
}

TEST_F(Therapies, OnlyACustomApproachCanBeDeleted) {
    save_custom_therapies(file, {QStringLiteral("叙事疗法")});
    load();
    // 认知行为 is built in, so it is refused, and the custom approach saved above stays.
    EXPECT_FALSE(ui::delete_custom_therapy(nullptr, QStringLiteral("认知行为"), hooks, boxes));
    EXPECT_TRUE(boxes.only(QStringLiteral("warning"), QStringLiteral("提示"), QStringLiteral("只能删除自定义添加的流派。")));
    EXPECT_EQ(custom().size(), 1);
}

TEST_F(Therapies, DeletingAfterYesShowsTheFirstApproachAndConfirms) {
    save_custom_therapies(file, {QStringLiteral("叙事疗法"), QStringLiteral("焦点解决")});
    load();

    // The first attempt is answered with no and must leave both approaches in place.
    boxes.answers = {false};
    EXPECT_FALSE(ui::delete_custom_therapy(nullptr, QStringLiteral("叙事疗法"), hooks, boxes));
    EXPECT_EQ(custom().size(), 2);
    // The refused attempt has recorded its question. Clearing it lets the count of two below cover
    // the second attempt alone.
    boxes.calls.clear();

    boxes.answers = {true};
    EXPECT_TRUE(ui::delete_custom_therapy(nullptr, QStringLiteral("叙事疗法"), hooks, boxes));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("删除流派"));
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("确定要删除流派「叙事疗法」吗？"));
    EXPECT_EQ(boxes.calls[1].kind, QStringLiteral("info"));
    EXPECT_EQ(boxes.calls[1].title, QStringLiteral("成功"));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("已删除流派「叙事疗法」"));
    EXPECT_EQ(custom(), QStringList{QStringLiteral("焦点解决")});
    EXPECT_EQ(load_custom_therapies(file), custom());
    EXPECT_FALSE(menu.contains(QStringLiteral("叙事疗法")));
    EXPECT_EQ(menu_shows, QStringLiteral("精神分析"));
    // The single entry also proves that the refused attempt started nothing.
    EXPECT_EQ(started, QStringList{QStringLiteral("精神分析")});
}

}  // namespace
}  // namespace tessomir
