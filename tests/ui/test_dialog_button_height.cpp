// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog's buttons share one height, so sibling windows (the two saved-round viewers,
// the client manager and its editor) line up.
#include "test_dialog_support.h"

#include "core/app_config.h"
#include "core/stores.h"
#include "support/temp_home.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/api_settings_dialog.h"
#include "ui/dialogs/client_history_dialog.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/profile_editor_dialog.h"
#include "ui/dialogs/session_history_dialog.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tessomir {
namespace {

// The visible push buttons of a shown dialog and their heights.
void expect_button_height(QDialog& dialog, const char* name) {
    // Heights are read only after the dialog is shown, because the layout gives the buttons their
    // final size then.
    dialog.show();
    // A failure here leaves this helper only, so the calling test still goes on to the next
    // dialog.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << name;
    int seen = 0;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // findChildren also returns nested and hidden buttons. Hidden ones are skipped, since a
        // layout does not size them.
        if (!b->isVisibleTo(&dialog)) continue;
        ++seen;
        EXPECT_EQ(b->height(), ui::Theme::DIALOG_BUTTON_HEIGHT) << name << ": " << b->text().toStdString();
    }
    // Without this count a dialog with no visible button would pass with nothing checked.
    EXPECT_GT(seen, 0) << name;
    dialog.hide();   // not close(): some dialogs delete themselves on close
}

TEST(DialogButtons, EveryDialogUsesTheSharedHeight) {
    test::TempHome home;
    ClientRepository repo(home.file(QStringLiteral("clients.json")));
    // The client has two saved rounds, so the history dialog has entries to show. It must be added
    // before get_all().front() is used below, which needs a list that is not empty.
    repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"), 2)));
    AppConfig config(home.file(QStringLiteral("counseling_config.json")), home.key_file());
    test::ScriptedBoxes boxes;

    ui::ClientHistoryDialog history(nullptr, repo, repo.get_all().front(), {}, {}, boxes);
    expect_button_height(history, "client history");
    const auto rounds = std::make_shared<Session>(test::round_with(1, QStringLiteral("2025-03-01T09:00:00")));
    // The callback captures rounds by reference, so rounds is declared before the dialog and
    // outlives it.
    ui::SessionHistoryDialog sessions(nullptr, QStringLiteral("我的咨询记录"), [&] { return ui::SessionList{rounds}; },
                                      {}, {}, boxes);
    expect_button_height(sessions, "session history");
    ui::ClientManagerDialog manager(nullptr, repo, config, {}, boxes);
    expect_button_height(manager, "client manager");
    ui::ProfileEditorDialog editor(nullptr, repo, nullptr, -1, {});
    expect_button_height(editor, "profile editor");
    ui::ApiSettingsDialog api(nullptr, config, {}, boxes);
    expect_button_height(api, "API settings");
    ui::AboutDialog about(nullptr);
    expect_button_height(about, "about");
}

}  // namespace
}  // namespace tessomir
