// SPDX-License-Identifier: GPL-3.0-or-later
// Font presets: the size table, and when the window writes the chosen preset.
#include "test_main_window_fixture.h"
#include "core/json.h"
#include "ui/font_presets.h"
#include "ui/supervisor_view.h"
#include "ui/toolbar.h"
#include "ui/transcript_view.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

// The first number of a pair is the chat size and the second the supervisor size: 大 gives 20 and
// 18, the same values the window test below reads back from the two views.
TEST(FontPresets, SizeTable) {
    struct Case {
        QString preset;
        FontSizes sizes;
    } cases[] = {
        {QStringLiteral("小"), {14, 14}},
        {QStringLiteral("中"), {16, 14}},
        {QStringLiteral("大"), {20, 18}},
        {QStringLiteral("特大"), {24, 22}},
        {QStringLiteral("巨大"), {16, 14}},  // not a preset: the chat default
        {QString(), {16, 14}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font_sizes_for_preset(c.preset), c.sizes) << c.preset.toStdString();
    }
    // A known preset passes through unchanged, while any other text becomes 中.
    EXPECT_EQ(initial_font_preset(QStringLiteral("特大")), QStringLiteral("特大"));
    EXPECT_EQ(initial_font_preset(QStringLiteral("huge")), QStringLiteral("中"));
}

namespace {

// Joins the pieces without JSON escaping, so `preset` must hold no quote or backslash. The exact
// bytes matter, because one test compares the settings with them after startup.
QByteArray settings_with_preset(const char* preset) {
    return QByteArray(R"({"deepseek_key": "", "baidu_app_id": "", "baidu_api_key": "", )"
                      R"("baidu_secret_key": "", "font_preset": ")") +
           preset + R"(", "pane_sashes": {}})";
}

// Parses the current bytes afresh on each call. `at` throws when the key is missing, so a lost
// entry fails the test.
QString stored_preset(const WindowHarness& h) {
    return QString::fromStdString(
        Json::parse(h.settings_bytes().toStdString()).at("font_preset").get<std::string>());
}

// Qt emits `activated` for a user's choice but not for setCurrentIndex, so the signal is sent by
// hand. It goes out even when the index was already current.
void choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

}  // namespace

// No choice is made here: constructing the harness is enough to replace 特小 with 中 in both the
// combo and the settings.
TEST(FontPresetWindow, UnrecognisedStoredPresetStartsAsMediumAndIsWritten) {
    WindowHarness h(settings_with_preset("特小"));
    EXPECT_EQ(h.window->toolbar()->font_combo->currentText(), QStringLiteral("中"));
    EXPECT_EQ(stored_preset(h), QStringLiteral("中"));
    EXPECT_EQ(h.window->chat_font_size(), 16);
}

TEST(FontPresetWindow, StoredPresetIsShownAndNotRewritten) {
    const QByteArray original = settings_with_preset("大");
    WindowHarness h(original);
    EXPECT_EQ(h.window->toolbar()->font_combo->currentText(), QStringLiteral("大"));
    EXPECT_EQ(h.settings_bytes(), original) << "starting with the stored preset writes nothing";
    // The index does not change, yet `activated` still fires, so this covers a repeated choice of
    // the stored preset.
    choose(h.window->toolbar()->font_combo, QStringLiteral("大"));
    EXPECT_EQ(h.settings_bytes(), original) << "choosing the stored preset writes nothing";
}

// The supervisor size is 14 for both 中 and 小. Passing through 大, with 18, makes the final 14 a
// real change.
TEST(FontPresetWindow, ChoosingAPresetSizesBothViewsAndRemembersIt) {
    WindowHarness h(settings_with_preset("中"));
    choose(h.window->toolbar()->font_combo, QStringLiteral("大"));
    EXPECT_EQ(h.window->chat_font_size(), 20);
    EXPECT_EQ(h.window->supervisor_font_size(), 18);
    EXPECT_EQ(h.window->chat_display()->font_size(), 20);
    EXPECT_EQ(h.window->supervisor_suggestion()->font_size(), 18);
    EXPECT_EQ(stored_preset(h), QStringLiteral("大"));
    choose(h.window->toolbar()->font_combo, QStringLiteral("小"));
    EXPECT_EQ(h.window->chat_display()->font_size(), 14);
    EXPECT_EQ(h.window->supervisor_suggestion()->font_size(), 14);
    EXPECT_EQ(stored_preset(h), QStringLiteral("小"));
}
