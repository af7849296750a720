// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program as main() assembles it: the process-wide set-up (translations, font
// substitutions, the style sheet) and the window with its engine on a Scheduler and a
// WorkerPool. main.cpp and the end-to-end test build the program through these.
#include "engine/counseling_app.h"
#include "ui/main_window.h"

#include <memory>

class QApplication;
class QIcon;
class QTranslator;

namespace tessomir::ui {

// Qt's own Chinese translation (standard buttons read 是/否/确定/取消), the substitutes for
// the theme font family, and the light green appearance. Returns the installed translator
// (owned by the application), or nullptr when the translation is missing.
QTranslator* prepare_application(QApplication& app);

// The program's icon: the installed hicolor "tessomir" icons, else our logo file.
QIcon application_icon();

// The context of a real start: data directory, home, key file and the curl client.
AppContext default_app_context();

class AssembledApplication {
public:
    // Builds the window and constructs the engine on it (which runs the start-up sequence).
    AssembledApplication(AppContext context, std::unique_ptr<Scheduler> scheduler,
                         std::unique_ptr<WorkerPool> pool, MessageBoxes* boxes = nullptr);
    ~AssembledApplication();

    MainWindow& window() { return *window_; }
    CounselingApp& app() { return *app_; }
    Scheduler& scheduler() { return *scheduler_; }

private:
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<CounselingApp> app_;
};

// Assembles with the production Scheduler and a pool of three threads, shows the window and
// runs the event loop until the window is closed.
int run_application(QApplication& app);

}  // namespace tessomir::ui
