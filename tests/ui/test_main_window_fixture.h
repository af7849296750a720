// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real main window with the real engine on a virtual clock, in a temporary home. Modal
// boxes are answered from a script and recorded. (Its own namespace: the dialog tests have
// helpers of the same names.)
#include "engine/counseling_app.h"
#include "support/test_context.h"
#include "support/inline_worker_pool.h"
#include "support/manual_scheduler.h"
#include "support/no_audio.h"
#include "support/scripted_boxes.h"
#include "support/temp_home.h"
#include "ui/main_window.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <deque>
#include <memory>
#include <vector>

namespace tessomir::window_test {

using test::InlineWorkerPool;
using test::ManualScheduler;
using test::TempHome;

using test::BoxCall;
using test::ScriptedBoxes;

class WindowHarness {
public:
    // settings_line: the settings file's content, or empty for none.
    // The window opens on a 1920x1080 desktop with a 40 px task bar unless the test put its
    // own screens in place before (the offscreen platform's own screen is 800x600).
    explicit WindowHarness(const QByteArray& settings_line = {}, const QByteArray& clients_json = {}) {
        if (ui::available_screen_areas_overridden()) {
            own_screens = false;
        } else {
            ui::set_screen_areas_for_testing({QRect(0, 0, 1920, 1040)});
        }
        if (!settings_line.isEmpty()) {
            home.write(QStringLiteral("counseling_config.json"), settings_line);
        }
        if (!clients_json.isEmpty()) {
            home.write(QStringLiteral("clients.json"), clients_json);
        }
        window = std::make_unique<ui::MainWindow>(scheduler, &boxes);
        AppContext context = test::test_context(home);
        app = std::make_unique<CounselingApp>(*window, scheduler, pool, std::move(context));
    }
    ~WindowHarness() {
        app.reset();
        window.reset();
        if (own_screens) {
            ui::set_screen_areas_for_testing({});
        }
    }

    QByteArray settings_bytes() const { return home.read(QStringLiteral("counseling_config.json")); }

    // Shows the window at its size and lets the layout settle.
    void show() {
        window->show();
        QApplication::processEvents();
    }

    bool own_screens = true;
    TempHome home;
    ManualScheduler scheduler;
    InlineWorkerPool pool;
    ScriptedBoxes boxes;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<CounselingApp> app;
};

}  // namespace tessomir::window_test
