// SPDX-License-Identifier: GPL-3.0-or-later
// The real window over a start whose stores load on the worker pool: until they are applied it
// offers nothing that depends on them, and afterwards it shows what the start that read them
// first shows. Its first paint sends the audio probe to the pool.
#include "core/paths.h"
#include "engine/counseling_app.h"
#include "support/inline_worker_pool.h"
#include "support/manual_scheduler.h"
#include "support/scripted_boxes.h"
#include "support/temp_home.h"
#include "support/test_context.h"
#include "ui/main_window.h"
#include "ui/status_bar.h"
#include "ui/toolbar.h"
#include "ui/transcript_view.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// What the user sees of the parts that depend on the stores.
struct Seen {
    QString client_button;
    bool client_button_visible = false;
    QString status;
    QString transcript;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.client_button.toStdString() << (s.client_button_visible ? " (shown) | " : " (hidden) | ")
        << s.status.toStdString() << " | " << s.transcript.toStdString();
}

class Program {
public:
    explicit Program(bool background, bool shown = true) {
        ui::set_screen_areas_for_testing({QRect(0, 0, 1920, 1040)});
        ClientRepository repo(home.file(QString::fromLatin1(CLIENTS_FILE)));
        ClientProfile jia;
        jia.name = QStringLiteral("甲");
        repo.add(std::make_shared<ClientProfile>(jia));
        window = std::make_unique<ui::MainWindow>(scheduler, &boxes);
        AppContext context = test_context(home);
        context.load_in_background = background;
        context.audio_probe = [this] {
            ++probe_runs;
            return AudioCaptureStatus::Available;
        };
        app = std::make_unique<CounselingApp>(*window, scheduler, pool, std::move(context));
        if (shown) show();
    }

    void show() {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }
    ~Program() {
        app.reset();
        window.reset();
        ui::set_screen_areas_for_testing({});
    }

    void let_loads_finish() {
        pool.run_all();
        scheduler.run_posted();
        QApplication::processEvents();
    }

    Seen seen() const {
        return {window->toolbar()->manage_clients_btn->text(), window->toolbar()->manage_clients_btn->isVisible(),
                window->status_bar()->status_text(), window->chat_display()->toPlainText()};
    }

    int probe_runs = 0;   // the inline pool and a press run it on this thread
    TempHome home;
    ManualScheduler scheduler;
    InlineWorkerPool pool;
    ScriptedBoxes boxes;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<CounselingApp> app;
};

TEST(WindowBackgroundStart, ShowsWhatTheStartThatReadTheStoresFirstShows) {
    Seen first_loaded, first_counsellor;
    {
        Program program(false);
        program.let_loads_finish();
        first_loaded = program.seen();
        program.app->set_role(Role::COUNSELOR);
        QApplication::processEvents();
        first_counsellor = program.seen();
    }
    EXPECT_EQ(first_counsellor.client_button, QStringLiteral("👥 甲"));
    EXPECT_TRUE(first_counsellor.client_button_visible);

    Program program(true);
    // The client controls stay hidden in the opening role while the stores load.
    EXPECT_FALSE(program.app->stores_loaded());
    EXPECT_FALSE(program.seen().client_button_visible);
    program.let_loads_finish();
    EXPECT_EQ(program.seen(), first_loaded);
    program.app->set_role(Role::COUNSELOR);
    QApplication::processEvents();
    EXPECT_EQ(program.seen(), first_counsellor);
}

TEST(WindowBackgroundStart, ASwitchToTheCounsellorRoleDuringTheLoadShowsTheLoadedClient) {
    Program program(true);
    ASSERT_FALSE(program.app->stores_loaded());
    program.app->set_role(Role::COUNSELOR);
    QApplication::processEvents();
    const Seen seen = program.seen();
    EXPECT_TRUE(seen.client_button_visible);
    EXPECT_EQ(seen.client_button, QStringLiteral("👥 甲"));
    EXPECT_TRUE(seen.status.contains(QStringLiteral("来访者: 甲"))) << seen.status.toStdString();
}

TEST(WindowBackgroundStart, TheAudioProbeStartsOnceTheWindowHasBeenPainted) {
    Program program(true, false);
    program.let_loads_finish();
    ASSERT_TRUE(program.app->stores_loaded());
    EXPECT_EQ(program.probe_runs, 0);
    EXPECT_FALSE(program.app->audio_probed());

    program.show();
    // The paint posted its report; it reaches the engine once the paint has been handled.
    EXPECT_EQ(program.pool.pending(), 0);
    program.scheduler.run_posted();
    EXPECT_EQ(program.pool.pending(), 1);
    EXPECT_EQ(program.probe_runs, 0);
    program.let_loads_finish();
    EXPECT_EQ(program.probe_runs, 1);
    EXPECT_TRUE(program.app->audio_probed());
    EXPECT_TRUE(program.app->availability().audio_capture);
}

}  // namespace
}  // namespace tessomir::test
