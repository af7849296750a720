// SPDX-License-Identifier: GPL-3.0-or-later
// Adding and deleting custom therapy approaches: the decisions.
#include "core/therapy_rules.h"

#include "core/constants.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Pins down the rules for adding and deleting therapy approaches as plain function calls, with no
// file involved. Built-in and custom names are merged into one list, and a typed name is judged
// against that list. Deletion looks at the custom list instead. The lists are passed in by each
// test, so the tests depend on no order.
TEST(TherapyAdd, Decisions) {
    const QStringList all = all_therapies({QStringLiteral("叙事疗法")});
    struct Case {
        std::optional<QString> input;
        TherapyAddDecision::Kind kind;
        QString name;
    };
    // A missing input stands for a cancelled prompt and is treated like a blank one. Otherwise the
    // name is trimmed before it is compared, and the decision carries the trimmed form: " 焦点解决 "
    // is added as "焦点解决".
    const Case cases[] = {
        {std::nullopt, TherapyAddDecision::Nothing, {}},
        {QString(), TherapyAddDecision::Nothing, {}},
        {QStringLiteral("   \t "), TherapyAddDecision::Nothing, {}},
        {QStringLiteral("\u3000"), TherapyAddDecision::Nothing, {}},   // ideographic space
        {QStringLiteral(" 认知行为 "), TherapyAddDecision::AlreadyExists, QStringLiteral("认知行为")},
        {QStringLiteral("叙事疗法"), TherapyAddDecision::AlreadyExists, QStringLiteral("叙事疗法")},
        {QStringLiteral(" 焦点解决 "), TherapyAddDecision::Add, QStringLiteral("焦点解决")},
        // Exact comparison: a longer name containing a built-in one is new.
        {QStringLiteral("认知行为2"), TherapyAddDecision::Add, QStringLiteral("认知行为2")},
    };
    for (const Case& c : cases) {
        const TherapyAddDecision d = decide_add_therapy(c.input, all);
        EXPECT_EQ(d.kind, c.kind) << c.input.value_or(QStringLiteral("<cancel>")).toStdString();
        EXPECT_EQ(d.name, c.name);
    }
}

TEST(TherapyList, BuiltInsFirstThenCustomInOrder) {
    const QStringList all = all_therapies({QStringLiteral("B"), QStringLiteral("A")});
    // Stops here on a wrong size, since first() and mid() below rely on the entries being there.
    ASSERT_EQ(all.size(), DEFAULT_THERAPIES.size() + 2);
    EXPECT_EQ(all.first(), QStringLiteral("精神分析"));
    // B before A shows that custom names keep the order given and are not sorted.
    EXPECT_EQ(all.mid(all.size() - 2), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST(TherapyDelete, OnlyCustomApproachesAndTexts) {
    const QStringList custom = {QStringLiteral("叙事疗法")};
    for (const QString& built_in : DEFAULT_THERAPIES) {
        EXPECT_FALSE(can_delete_therapy(built_in, custom));
    }
    // The same custom list now holds the name, which is what makes deletion allowed.
    EXPECT_TRUE(can_delete_therapy(QStringLiteral("叙事疗法"), custom));
    EXPECT_EQ(TherapyTexts::delete_question(QStringLiteral("叙事疗法")), QStringLiteral("确定要删除流派「叙事疗法」吗？"));
    EXPECT_EQ(TherapyTexts::deleted(QStringLiteral("叙事疗法")), QStringLiteral("已删除流派「叙事疗法」"));
}

}  // namespace
}  // namespace tessomir
