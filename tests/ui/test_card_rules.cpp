// SPDX-License-Identifier: GPL-3.0-or-later
// The card rules as data, without a window: runs and tags of a card, analysis lines, icon
// colour, times and the supervisor pane's fingerprints.
#include "core/constants.h"
#include "core/json.h"
#include "ui/card_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tessomir::ui::cards {
namespace {

// Checks the rules that turn a conversation entry into styled text, using plain values and no
// widgets. A card is a list of runs, each pairing a text with its tag names, and the style tables
// give those names colours, sizes and margins. The tests therefore compare run lists first and
// then the looks behind the tags. Roles, analysis lines and style rows are table driven. The icon
// tests follow the entry index as it is written into a tag, read back from a click and used to
// pick a colour. The last tests cover supervisor cards and how suggestion texts are normalised.
const QString CLIENT = Role::CLIENT;
const QString COUNSELOR = Role::COUNSELOR;

// Joining the runs in order lets a test check what stands next to what across run borders, which
// looking up a single run cannot show.
QString joined_text(const QList<CardRun>& runs) {
    QString text;
    for (const CardRun& run : runs) text += run.text;
    return text;
}

// Returns the first match as a pointer into the caller's list, so that list must stay alive and
// unchanged while the pointer is used. A null result means no run carries the tag, and several
// tests rely on that to prove absence.
const CardRun* run_with(const QList<CardRun>& runs, const QString& tag_name) {
    for (const CardRun& run : runs) {
        if (run.tags.contains(tag_name)) return &run;
    }
    return nullptr;
}

TEST(TranscriptCard, CounsellorCardIsTheDocumentedSequenceOfRuns) {
    // The suggestion is given on purpose: the expected runs hold a technique and a goal line but
    // nothing for it.
    const Json analysis = {{"technique", "共情"}, {"goal", "建立关系"}, {"suggestion", "多倾听"}};
    const auto runs = transcript_card(
        {CLIENT, QStringLiteral("assistant"), QStringLiteral("你好"), analysis, 3, QStringLiteral("09:41")});
    // The comparison covers run order, text and the order of tags inside a run. The entry index 3
    // comes back in the tag analysis_3, and the icon sits after the body but before the line break
    // that ends it, so the analysis lines start on a line of their own.
    const QList<CardRun> expected = {
        {QStringLiteral("\n"), {QStringLiteral("card_gap")}},
        {QStringLiteral("\n"), {QStringLiteral("card_pad"), QStringLiteral("card_bg")}},
        {QStringLiteral(" \u258C "), {QStringLiteral("bar_c"), QStringLiteral("card_bg")}},
        {QStringLiteral("09:41  "), {QStringLiteral("card_time"), QStringLiteral("card_bg")}},
        {QStringLiteral("咨询师"), {QStringLiteral("card_role_c"), QStringLiteral("card_bg")}},
        {QStringLiteral("\n"), {QStringLiteral("card_nl"), QStringLiteral("card_bg")}},
        {QStringLiteral("  你好"), {QStringLiteral("card_body"), QStringLiteral("card_bg")}},
        {QStringLiteral("  \U0001F50D"), {QStringLiteral("analysis_3"), QStringLiteral("card_bg")}},
        {QStringLiteral("\n"), {QStringLiteral("card_nl"), QStringLiteral("card_bg")}},
        {QStringLiteral("【技术】共情\n"), {QStringLiteral("tech"), QStringLiteral("card_bg")}},
        {QStringLiteral("【目的】建立关系\n"), {QStringLiteral("goal"), QStringLiteral("card_bg")}},
        {QStringLiteral("\n"), {QStringLiteral("card_pad"), QStringLiteral("card_bg")}},
        {QStringLiteral("\n"), {QStringLiteral("card_gap")}},
    };
    EXPECT_EQ(runs, expected);
}

// One row per pairing of trainee role and entry role. The same entry role changes sides with the
// trainee: "assistant" is the counsellor for a client trainee and the client for a counsellor
// trainee. In the table the icon goes with the counsellor's entries, whoever plays them.
struct RoleCase {
    QString trainee_role;
    QString entry_role;
    QString word;
    QString bar_tag;
    bool has_icon;
};

// Printed by name, so the listed test names stay the same from build to build.
void PrintTo(const RoleCase& c, std::ostream* os) {
    *os << c.trainee_role.toStdString() << "/" << c.entry_role.toStdString();
}

class CardRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(CardRoles, RoleWordAccentAndIconFollowTheTraineeRole) {
    const RoleCase& c = GetParam();
    const auto runs = transcript_card({c.trainee_role, c.entry_role, QStringLiteral("x"), Json(), 2, QStringLiteral("10:00")});
    // The role word and the bar share an accent, so the word's tag is derived from the bar's:
    // bar_c goes with card_role_c, and bar_k with card_role_k.
    const QString word_tag = c.bar_tag == QStringLiteral("bar_c") ? QStringLiteral("card_role_c") : QStringLiteral("card_role_k");
    // This has to be an ASSERT, because the next line dereferences the same lookup.
    ASSERT_NE(run_with(runs, word_tag), nullptr);
    EXPECT_EQ(run_with(runs, word_tag)->text, c.word);
    EXPECT_NE(run_with(runs, c.bar_tag), nullptr);
    // Comparing presence with has_icon checks both directions, so an icon on a system or client
    // card fails as well as a missing one. The 2 in the tag is the index passed in above.
    EXPECT_EQ(run_with(runs, QStringLiteral("analysis_2")) != nullptr, c.has_icon);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CardRoles,
    ::testing::Values(RoleCase{CLIENT, QStringLiteral("system_display"), QStringLiteral("系统"), QStringLiteral("bar_k"), false},
                      RoleCase{COUNSELOR, QStringLiteral("system_display"), QStringLiteral("系统"), QStringLiteral("bar_k"), false},
                      RoleCase{CLIENT, QStringLiteral("user"), QStringLiteral("来访者"), QStringLiteral("bar_k"), false},
                      RoleCase{CLIENT, QStringLiteral("assistant"), QStringLiteral("咨询师"), QStringLiteral("bar_c"), true},
                      RoleCase{COUNSELOR, QStringLiteral("user"), QStringLiteral("咨询师"), QStringLiteral("bar_c"), true},
                      RoleCase{COUNSELOR, QStringLiteral("assistant"), QStringLiteral("来访者"), QStringLiteral("bar_k"), false}),
    // Stable ASCII names: trainee role, then the entry's role ("client_user", …).
    [](const ::testing::TestParamInfo<RoleCase>& info) {
        // gtest accepts only letters, digits and underscores in these names and needs them to be
        // unique. The trainee prefix keeps the two "user" rows apart, as client_user and
        // counsellor_user.
        const std::string trainee = info.param.trainee_role == CLIENT ? "client" : "counsellor";
        return trainee + "_" + info.param.entry_role.toStdString();
    });

TEST(TranscriptCard, MultiLineBodyHasOneLeadAndTheIconAfterTheLastLine) {
    const auto runs = transcript_card({COUNSELOR, QStringLiteral("user"), QStringLiteral("第一行\n第二行"), Json(), 4, QStringLiteral("10:00")});
    // The two leading blanks belong to the body as a whole, so the second line starts directly
    // after the line break inside the same run.
    EXPECT_EQ(run_with(runs, QStringLiteral("card_body"))->text, QStringLiteral("  第一行\n第二行"));
    const QString text = joined_text(runs);
    // This match spans three runs: the end of the body, the icon with its two blanks, and the line
    // break. It fails if the icon lands after the first line.
    EXPECT_TRUE(text.contains(QStringLiteral("第二行  \U0001F50D\n"))) << text.toStdString();
}

TEST(TranscriptCard, CardBackgroundCoversPadToPadButNotTheGaps) {
    const auto runs = transcript_card({CLIENT, QStringLiteral("user"), QStringLiteral("a"), Json(), 2, QStringLiteral("10:00")});
    // Guards first() and last() on an empty list and makes sure the loop below has runs to look
    // at.
    ASSERT_GE(runs.size(), 4);
    EXPECT_EQ(runs.first().tags, QStringList{QStringLiteral("card_gap")});
    EXPECT_EQ(runs.last().tags, QStringList{QStringLiteral("card_gap")});
    // Starts at 1 and stops before the last index, leaving out the two gap runs, whose tag lists
    // were just shown to hold card_gap alone.
    for (int i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_TRUE(runs[i].tags.contains(QStringLiteral("card_bg"))) << i;
    }
}

// The name also becomes the test name suffix, so it must be unique and made of letters, digits and
// underscores. An expected line is a tag followed by the finished text, label included.
struct LinesCase {
    const char* name;
    QString role;
    Json analysis;
    QList<AnalysisLine> expected;
};
// Test names carry the case name; gtest would otherwise print the case as raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class AnalysisLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(AnalysisLines, OnlyNonEmptyValuesOfTheRolesKeysInOrder) {
    EXPECT_EQ(analysis_lines(GetParam().role, GetParam().analysis), GetParam().expected);
}

// Holds the keys of both roles plus two that give no line, in an order unlike the output. A client
// trainee gets technique then goal, a counsellor trainee gets technique, highlight, weakness, so
// the order has to come from the rule and not from this list.
const Json FULL = {{"suggestion", "s"}, {"weakness", "缺"}, {"highlight", "亮"},
                   {"goal", "目标"},    {"technique", "技"}, {"raw", "r"}};

INSTANTIATE_TEST_SUITE_P(
    Table, AnalysisLines,
    ::testing::Values(
        LinesCase{"client_full", CLIENT, FULL,
                  {{QStringLiteral("tech"), QStringLiteral("【技术】技")}, {QStringLiteral("goal"), QStringLiteral("【目的】目标")}}},
        LinesCase{"counsellor_full_never_goal", COUNSELOR, FULL,
                  {{QStringLiteral("tech"), QStringLiteral("【技术】技")},
                   {QStringLiteral("highlight"), QStringLiteral("【精彩点】亮")},
                   {QStringLiteral("weakness"), QStringLiteral("【不足】缺")}}},
        LinesCase{"client_empty_goal", CLIENT, Json{{"technique", "技"}, {"goal", ""}},
                  {{QStringLiteral("tech"), QStringLiteral("【技术】技")}}},
        LinesCase{"only_suggestion_and_raw", CLIENT, Json{{"suggestion", "s"}, {"raw", "r"}}, {}},
        LinesCase{"empty_text", COUNSELOR, Json(""), {}},
        LinesCase{"absent", COUNSELOR, Json(), {}},
        LinesCase{"empty_mapping", CLIENT, Json::object(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IconColour, GreyWhenAnalysedOrInFlightOtherwiseLightBlue) {
    // Four default messages make 0 to 3 the valid indexes, so analysis_4 below is the first one
    // past the end.
    QList<ConversationMessage> messages(4);
    // A suggestion yields no line in analysis_lines, yet it is enough to grey the icon: the two
    // rules judge the same analysis differently.
    messages[2].analysis = Json{{"suggestion", "only this"}};
    messages[3].analysis = Json{{"technique", ""}, {"goal", ""}};
    struct Case {
        QString tag;
        QSet<int> analyzing;
        QString colour;
    };
    // The tag analysis_3 appears twice with different in-flight sets, which isolates the effect of
    // a running request. For analysis_4 the range check wins over the in-flight set. The
    // twenty-digit number does not fit in 64 bits and must end as not analysed instead of wrapping
    // round to a valid index.
    const Case cases[] = {
        {QStringLiteral("analysis_2"), {}, ICON_ANALYSED},         // a suggestion alone counts as analysed
        {QStringLiteral("analysis_3"), {}, ICON_NOT_ANALYSED},     // all values empty
        {QStringLiteral("analysis_3"), {3}, ICON_ANALYSED},        // in flight
        {QStringLiteral("analysis_1"), {}, ICON_NOT_ANALYSED},
        {QStringLiteral("analysis_4"), {4}, ICON_NOT_ANALYSED},    // out of range
        {QStringLiteral("analysis_x"), {}, ICON_NOT_ANALYSED},
        {QStringLiteral("analysis_"), {}, ICON_NOT_ANALYSED},
        {QStringLiteral("analysis_2_3"), {}, ICON_NOT_ANALYSED},   // three parts
        {QStringLiteral("other_2"), {}, ICON_ANALYSED},            // the rule looks only at the number
        {QStringLiteral("analysis_99999999999999999999"), {}, ICON_NOT_ANALYSED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(analysis_icon_color(c.tag, messages, c.analyzing), c.colour)
            << c.tag.toStdString();
    }
}

TEST(IconTag, ClickAcceptsOnlyAnalysisAndDigits) {
    // Clicks are read more strictly than colours: other_12 is refused here, while the colour rule
    // above accepts other_2. Leading zeros are allowed, so 007 reads as 7, but a sign or a
    // trailing letter is not.
    EXPECT_EQ(clicked_icon_index(QStringLiteral("analysis_12")), 12);
    EXPECT_EQ(clicked_icon_index(QStringLiteral("analysis_007")), 7);
    EXPECT_EQ(clicked_icon_index(QStringLiteral("other_12")), std::nullopt);
    EXPECT_EQ(clicked_icon_index(QStringLiteral("analysis_1a")), std::nullopt);
    EXPECT_EQ(clicked_icon_index(QStringLiteral("analysis_-1")), std::nullopt);
    EXPECT_EQ(clicked_icon_index(QStringLiteral("card_bg")), std::nullopt);
    // icon_tag writes the form that clicked_icon_index reads, so the two have to change together.
    EXPECT_EQ(icon_tag(2), QStringLiteral("analysis_2"));
}

TEST(FmtTimestamp, StoredTimesAndTheEmptyCase) {
    // The clock is passed in, so the row that falls back on it has a fixed answer: 7:05:09 is
    // shown as 07:05, padded with zeros.
    const QDateTime now(QDate(2026, 3, 4), QTime(7, 5, 9));
    struct Case {
        QString stored;
        QString shown;
    };
    // The text after a T, or the whole text if there is none, is cut to five characters:
    // "13:45:10.123456" becomes "13:45", and "xT1" leaves just "1". Shorter text passes through
    // without an error. Six emoji become five whole ones, which is ten UTF-16 units, so the cut
    // counts characters and cannot split a surrogate pair.
    const Case cases[] = {
        {QStringLiteral("2026-01-02T13:45:10.123456"), QStringLiteral("13:45")},
        {QStringLiteral(""), QStringLiteral("07:05")},
        {QStringLiteral("13:45:10"), QStringLiteral("13:45")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("xT1"), QStringLiteral("1")},
        {QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"),
         QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fmt_timestamp(c.stored, now), c.shown) << c.stored.toStdString();
    }
}

TEST(TagStyles, TranscriptSizesFollowTheFontSize) {
    const auto styles = transcript_tag_styles(20);
    EXPECT_EQ(styles[QStringLiteral("card_body")].font_size, 20);
    // Analysis text is one smaller than the chat font, 20 - 1 = 19, while the time further down
    // stays at 12 whatever the font size.
    EXPECT_EQ(styles[QStringLiteral("tech")].font_size, 19);
    EXPECT_EQ(styles[QStringLiteral("bar_c")].bold, true);
    EXPECT_EQ(styles[QStringLiteral("card_time")].font_size, 12);
    EXPECT_EQ(styles[QStringLiteral("card_body")].left_margin_first, 20);
    EXPECT_EQ(styles[QStringLiteral("card_body")].left_margin_wrapped, 20);
    EXPECT_EQ(styles[QStringLiteral("card_body")].right_margin, 10);
    EXPECT_EQ(styles[QStringLiteral("card_bg")].left_margin_first, 4);
    EXPECT_EQ(styles[QStringLiteral("weakness")].foreground, QColor(QStringLiteral("#E74C3C")));
    EXPECT_EQ(styles[QStringLiteral("goal")].background, QColor(QStringLiteral("#FDF6E3")));
}

// Every card tag's look, written out as the colours and sizes the cards are specified in (not
// read back from the theme, so a wrong theme colour shows here).
struct StyleRow {
    // An empty size, margin or spacing is an expectation too: the style must leave that value
    // unset. Bold is looser, as expect_styles treats unset and false alike.
    const char* tag;
    const char* foreground;  // nullptr: none
    const char* background;
    std::optional<int> size;
    std::optional<bool> bold;
    std::optional<int> left;  // first and wrapped lines alike
    std::optional<int> right;
    std::optional<int> spacing;  // above and below each line
};

void expect_styles(const QHash<QString, TagStyle>& styles, const std::vector<StyleRow>& rows) {
    // Together with the lookup of every row below, the equal count shows that the table has no
    // extra tags, provided the rows name distinct ones. A new tag therefore needs a new row.
    EXPECT_EQ(styles.size(), qsizetype(rows.size()));
    for (const StyleRow& row : rows) {
        SCOPED_TRACE(row.tag);
        // Indexing a const QHash with a missing key gives a default value, so without this check a
        // missing tag would show up as a series of confusing mismatches. The ASSERT leaves just
        // this helper, not the calling test.
        ASSERT_TRUE(styles.contains(QString::fromUtf8(row.tag)));
        // The const operator[] returns by value, and binding the result to a const reference keeps
        // it alive to the end of the loop body.
        const TagStyle& s = styles[QString::fromUtf8(row.tag)];
        // QColor(nullptr) would not express "no colour", so a null foreground is turned into an
        // empty optional first.
        EXPECT_EQ(s.foreground, row.foreground ? std::optional<QColor>(QColor(row.foreground))
                                               : std::nullopt);
        EXPECT_EQ(s.background, QColor(row.background));
        EXPECT_EQ(s.font_size, row.size);
        EXPECT_EQ(s.bold.value_or(false), row.bold.value_or(false));
        EXPECT_EQ(s.left_margin_first, row.left);
        EXPECT_EQ(s.left_margin_wrapped, row.left);
        EXPECT_EQ(s.right_margin, row.right);
        EXPECT_EQ(s.spacing_above, row.spacing);
        EXPECT_EQ(s.spacing_below, row.spacing);
    }
}

TEST(TagStyles, TranscriptTagsHaveTheCardColoursSizesAndMargins) {
    const int chat = 18;
    // Sizes written with chat follow the font: 18 for bars and body, 17 for analysis lines. The
    // literal sizes stay fixed. The numbered icon tags are absent because icon_tag_style supplies
    // their look separately, and one more entry would break the count check.
    expect_styles(transcript_tag_styles(chat),
                  {
                      {"card_gap", nullptr, "#F3F4F6", 6, {}, {}, {}, {}},
                      {"card_pad", nullptr, "#FFFFFF", 4, {}, {}, {}, {}},
                      {"card_nl", nullptr, "#FFFFFF", 2, {}, {}, {}, {}},
                      {"bar_c", "#2E8B57", "#FFFFFF", chat, true, {}, {}, {}},
                      {"bar_k", "#2980B9", "#FFFFFF", chat, true, {}, {}, {}},
                      {"card_time", "#6B7280", "#FFFFFF", 12, false, {}, {}, {}},
                      {"card_role_c", "#2E8B57", "#FFFFFF", 12, true, {}, {}, {}},
                      {"card_role_k", "#2980B9", "#FFFFFF", 12, true, {}, {}, {}},
                      {"card_body", "#1F2937", "#FFFFFF", chat, false, 20, 10, 2},
                      {"tech", "#9A7D0A", "#FDF6E3", chat - 1, false, 20, 10, 2},
                      {"goal", "#27AE60", "#FDF6E3", chat - 1, false, 20, 10, 2},
                      {"highlight", "#27AE60", "#FDF6E3", chat - 1, false, 20, 10, 2},
                      {"weakness", "#E74C3C", "#FDF6E3", chat - 1, false, 20, 10, 2},
                      {"card_bg", nullptr, "#FFFFFF", {}, {}, 4, 4, {}},
                  });
}

TEST(TagStyles, IconAndLoadingMarkerColours) {
    for (const char* colour : {"#95A5A6", "#5DADE2", "#E74C3C"}) {
        const TagStyle icon = icon_tag_style(QString::fromUtf8(colour));
        EXPECT_EQ(icon.foreground, QColor(colour));
        EXPECT_EQ(icon.background, QColor("#FFFFFF"));
        EXPECT_EQ(icon.font_size, std::nullopt) << "the view's base font";
    }
    // The colour tests above compare against these constants by name and would still pass if a
    // value changed, so the values are pinned here as literals.
    EXPECT_EQ(ICON_ANALYSED, QStringLiteral("#95A5A6"));
    EXPECT_EQ(ICON_NOT_ANALYSED, QStringLiteral("#5DADE2"));
    EXPECT_EQ(ICON_HOVER, QStringLiteral("#E74C3C"));
    EXPECT_EQ(loading_tag_style().foreground, QColor("#F39C12"));
    EXPECT_EQ(loading_tag_style().background, QColor("#FFFFFF"));
}

TEST(TagStyles, SupervisorTagsHaveTheCardColoursSizesAndMargins) {
    const int size = 15;
    // The font size 15 reaches the bars and the body, while time and role words stay at 12. The
    // body is set differently from the transcript's, with margins 18 and 8 and spacing 3 instead
    // of 20, 10 and 2.
    expect_styles(supervisor_tag_styles(size),
                  {
                      {"sv_gap", nullptr, "#F3F4F6", 6, {}, {}, {}, {}},
                      {"sv_pad", nullptr, "#FFFFFF", 4, {}, {}, {}, {}},
                      {"sv_nl", nullptr, "#FFFFFF", 2, {}, {}, {}, {}},
                      {"sv_time", "#6B7280", "#FFFFFF", 12, false, {}, {}, {}},
                      {"sv_bar_me", "#3B82F6", "#FFFFFF", size, true, {}, {}, {}},
                      {"sv_bar_sv", "#8B5CF6", "#FFFFFF", size, true, {}, {}, {}},
                      {"sv_role_me", "#3B82F6", "#FFFFFF", 12, true, {}, {}, {}},
                      {"sv_role_sv", "#8B5CF6", "#FFFFFF", 12, true, {}, {}, {}},
                      {"sv_body", "#1F2937", "#FFFFFF", size, false, 18, 8, 3},
                      {"sv_card", nullptr, "#FFFFFF", {}, {}, 4, 4, {}},
                  });
}

// ---- supervisor pane ----

TEST(SupervisorCard, RunsOfASupervisorAndATraineeCard) {
    // The layout matches a transcript card without the icon and analysis lines: gap, pad, bar,
    // time, role, line break, body, pad, gap. With no line break run after the body, the closing
    // pad's own "\n" ends the body line.
    const QList<CardRun> supervisor = {
        {QStringLiteral("\n"), {QStringLiteral("sv_gap")}},
        {QStringLiteral("\n"), {QStringLiteral("sv_pad"), QStringLiteral("sv_card")}},
        {QStringLiteral(" \u258C "), {QStringLiteral("sv_bar_sv"), QStringLiteral("sv_card")}},
        {QStringLiteral("08:07:06  "), {QStringLiteral("sv_time"), QStringLiteral("sv_card")}},
        {QStringLiteral("督导师"), {QStringLiteral("sv_role_sv"), QStringLiteral("sv_card")}},
        {QStringLiteral("\n"), {QStringLiteral("sv_nl"), QStringLiteral("sv_card")}},
        {QStringLiteral("  多倾听"), {QStringLiteral("sv_body"), QStringLiteral("sv_card")}},
        {QStringLiteral("\n"), {QStringLiteral("sv_pad"), QStringLiteral("sv_card")}},
        {QStringLiteral("\n"), {QStringLiteral("sv_gap")}},
    };
    EXPECT_EQ(supervisor_card(QStringLiteral("督导师"), QStringLiteral("多倾听"), QStringLiteral("08:07:06")), supervisor);
    const auto mine = supervisor_card(QStringLiteral("我"), QStringLiteral("问题"), QStringLiteral("08:07:06"));
    EXPECT_EQ(run_with(mine, QStringLiteral("sv_role_me"))->text, QStringLiteral("我"));
    EXPECT_NE(run_with(mine, QStringLiteral("sv_bar_me")), nullptr);
    // A sender that is neither of the two known words is drawn as the supervisor, and the shown
    // word is replaced as well, so 旁人 does not appear as the role.
    EXPECT_EQ(run_with(supervisor_card(QStringLiteral("旁人"), QStringLiteral("x"), QStringLiteral("00:00:00")),
                       QStringLiteral("sv_role_sv"))
                  ->text,
              QStringLiteral("督导师"));
}

TEST(Fingerprint, PrefixesLineBreaksAndSurroundingSpaceDoNotCount) {
    const QString base = suggestion_fingerprint(QStringLiteral("多倾听 少评判"));
    // Each variant must reduce to the base text. A line break counts as one blank, which is why
    // the second line may follow either. The last row stacks both prefixes, so stripping has to go
    // on after the first one is removed.
    const QString same[] = {
        QStringLiteral("\U0001F4A1 建议：多倾听 少评判"),
        QStringLiteral("\U0001F4A1 改进建议：多倾听 少评判"),
        QStringLiteral("多倾听\n少评判"),
        QStringLiteral("  多倾听 少评判 \n"),
        QStringLiteral("\U0001F4A1 建议：\U0001F4A1 改进建议：多倾听 少评判"),
    };
    for (const QString& text : same) {
        EXPECT_EQ(suggestion_fingerprint(text), base) << text.toStdString();
    }
    EXPECT_NE(suggestion_fingerprint(QStringLiteral("多倾听  少评判")), base);  // two blanks stay two
    EXPECT_NE(suggestion_fingerprint(QStringLiteral("💡建议：多倾听 少评判")), base);  // no blank: not the prefix
    EXPECT_EQ(suggestion_fingerprint(QStringLiteral("")), QStringLiteral(""));
}

TEST(SuggestionText, PrefixRuleAndFailureText) {
    EXPECT_EQ(suggestion_card_text(QStringLiteral("多倾听")), QStringLiteral("\U0001F4A1 建议：多倾听"));
    // The older prefix is removed, the rest is trimmed and the current prefix is put in front, so
    // " 多倾听 " ends up without its outer blanks.
    EXPECT_EQ(suggestion_card_text(QStringLiteral("\U0001F4A1 改进建议： 多倾听 ")), QStringLiteral("\U0001F4A1 建议：多倾听"));
    // Text that already has the current prefix comes back unchanged, so applying the rule twice
    // does not double it.
    EXPECT_EQ(suggestion_card_text(QStringLiteral("\U0001F4A1 建议：多倾听")), QStringLiteral("\U0001F4A1 建议：多倾听"));
    EXPECT_EQ(suggestion_card_text(QStringLiteral("")), std::nullopt);
    // A failure carries the same prefix as a suggestion, followed by a fixed phrase and the
    // reason.
    EXPECT_EQ(failure_card_text(QStringLiteral("超时")), QStringLiteral("\U0001F4A1 建议：分析请求失败: 超时"));
}

}  // namespace
}  // namespace tessomir::ui::cards
