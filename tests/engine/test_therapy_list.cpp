// SPDX-License-Identifier: GPL-3.0-or-later
// Adding and deleting custom therapy approaches through the engine: the list, the menu's list
// and the file change together; built-in approaches stay.
#include "engine_harness.h"

#include "core/custom_therapies.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// Checks that adding or deleting a custom approach changes the engine's lists and the saved file
// together. The path helper points at the file in the harness's own data directory, so one test
// can read it back after a change and the other can fill it before the engine starts. Each result
// carries a kind, and the tests compare custom_therapies() with what load_custom_therapies() reads
// from disk.
QString therapies_file(const EngineHarness& h) { return data_file(h.home.data_dir(), CUSTOM_THERAPIES_FILE); }

TEST(CustomTherapies, AddTrimsWritesAndRefusesNamesAlreadyOffered) {
    EngineHarness h;
    h.start(false);
    // Taken before the first add, so the later comparison shows that a new name goes after the
    // built-in ones, whatever those are.
    const QStringList defaults = h.app->all_therapies();

    const TherapyListChange added = h.app->add_custom_therapy(QStringLiteral("  叙事疗法 "));
    EXPECT_EQ(added.kind, TherapyListChange::Added);
    EXPECT_EQ(added.name, QStringLiteral("叙事疗法"));
    EXPECT_EQ(added.shown, QStringLiteral("叙事疗法"));
    EXPECT_EQ(h.app->custom_therapies(), QStringList{QStringLiteral("叙事疗法")});
    EXPECT_EQ(h.app->all_therapies(), defaults + QStringList{QStringLiteral("叙事疗法")});
    EXPECT_EQ(load_custom_therapies(therapies_file(h)), h.app->custom_therapies());

    const struct {
        const char* input;
        TherapyListChange::Kind kind;
    } refused[] = {
        {"叙事疗法", TherapyListChange::AlreadyExists},
        {" 认知行为 ", TherapyListChange::AlreadyExists},   // a built-in one
        {"   ", TherapyListChange::Nothing},
        {"", TherapyListChange::Nothing},
    };
    // These cases need the add above: the first input is refused only because that name is already
    // in the list.
    for (const auto& c : refused) {
        EXPECT_EQ(h.app->add_custom_therapy(QString::fromUtf8(c.input)).kind, c.kind) << c.input;
    }
    EXPECT_EQ(h.app->custom_therapies(), QStringList{QStringLiteral("叙事疗法")});
    EXPECT_EQ(load_custom_therapies(therapies_file(h)), h.app->custom_therapies());
}

TEST(CustomTherapies, DeleteTakesOnlyCustomOnesAndShowsTheFirstApproachNext) {
    EngineHarness h;
    // The file has to be written before start(), which lets the engine begin with both names in
    // its list.
    save_custom_therapies(data_file(h.home.data_dir(), CUSTOM_THERAPIES_FILE),
                          {QStringLiteral("叙事疗法"), QStringLiteral("焦点解决")});
    h.start(false);
    EXPECT_TRUE(h.app->is_custom_therapy(QStringLiteral("焦点解决")));
    EXPECT_FALSE(h.app->is_custom_therapy(QStringLiteral("认知行为")));

    EXPECT_EQ(h.app->delete_custom_therapy(QStringLiteral("认知行为")).kind, TherapyListChange::NotCustom);
    EXPECT_TRUE(h.app->all_therapies().contains(QStringLiteral("认知行为")));

    const TherapyListChange deleted = h.app->delete_custom_therapy(QStringLiteral("叙事疗法"));
    EXPECT_EQ(deleted.kind, TherapyListChange::Deleted);
    // all_therapies() is asked after the deletion, so the name to show next comes from the
    // shortened list.
    EXPECT_EQ(deleted.shown, h.app->all_therapies().first());
    EXPECT_EQ(h.app->custom_therapies(), QStringList{QStringLiteral("焦点解决")});
    EXPECT_FALSE(h.app->all_therapies().contains(QStringLiteral("叙事疗法")));
    EXPECT_EQ(load_custom_therapies(therapies_file(h)), h.app->custom_therapies());
}

}  // namespace
}  // namespace tessomir::test
