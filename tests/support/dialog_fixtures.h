// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client dialogs' shared set-up: a client store and settings in a temporary home, scripted
// boxes, and the client manager opened on them with every refresh recorded.
#include "core/app_config.h"
#include "core/stores.h"
#include "support/scripted_boxes.h"
#include "support/temp_home.h"
#include "ui/dialogs/client_manager_dialog.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace tessomir::test {

class ClientDialogFixture : public ::testing::Test {
protected:
    ClientDialogFixture()
        : repo(home.file(QStringLiteral("clients.json"))),
          config(home.file(QStringLiteral("counseling_config.json")), home.key_file()) {}

    // Shows the manager with the given hooks; its refresh records "refresh" and re-reads the
    // store, as the application's does.
    std::unique_ptr<ui::ClientManagerDialog> open_manager_with(ui::ClientManagerHooks hooks) {
        hooks.refresh = [this] {
            events.push_back(QStringLiteral("refresh"));
            repo.reload();
        };
        auto d = std::make_unique<ui::ClientManagerDialog>(nullptr, repo, config, hooks, boxes);
        d->show();
        return d;
    }

    TempHome home;
    ClientRepository repo;
    AppConfig config;
    ScriptedBoxes boxes;
    QStringList events;
};

}  // namespace tessomir::test
