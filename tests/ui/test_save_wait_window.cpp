// SPDX-License-Identifier: GPL-3.0-or-later
// The round save with the real window, the Qt event loop and a real thread pool: the window
// keeps processing events while the summary is asked for, and results that arrive meanwhile
// wait until the save is over.
#include "core/app_config.h"
#include "core/paths.h"
#include "core/stores.h"
#include "engine/counseling_app.h"
#include "engine/scheduler.h"
#include "support/test_context.h"
#include "support/fake_chat_server.h"
#include "support/scripted_boxes.h"
#include "support/temp_home.h"
#include "ui/dialogs/save_progress_dialog.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

const QString kSummaryReply = QStringLiteral("来访者谈到工作压力。\n{\"belief_intensity\": 6, \"defense_level\": 5, \"insight_gained\": true}");

constexpr int kTicksBeforeReply = 5;

TEST(SaveWaitWindow, TheWindowKeepsProcessingEventsWhileTheSummaryIsAsked) {
    TempHome home;
    FakeChatServer server;
    write_chat_settings(home, server);
    std::unique_ptr<Scheduler> scheduler = make_qt_scheduler();
    std::unique_ptr<WorkerPool> pool = make_thread_pool(3);
    ScriptedBoxes boxes;
    ui::MainWindow window(*scheduler, &boxes);
    AppContext context = test::test_context(home);
    auto app = std::make_unique<CounselingApp>(window, *scheduler, *pool, std::move(context));
    window.show();
    QApplication::processEvents();

    app->add_message(QStringLiteral("user"), QStringLiteral("我最近很焦虑"));
    app->add_message(QStringLiteral("assistant"), QStringLiteral("能具体说说吗"));
    // The summary is held back until the window has been seen working while it was asked for.
    server.reply_content(kSummaryReply, kHeldReplyMs);
    boxes.answers = {true};

    int ticks_while_asked = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ui::SaveProgressDialog* dialog = window.save_progress();
        const bool asked = server.chat_requests().size() == 1;
        if (asked && dialog && dialog->isVisible() && dialog->label()->text() == QStringLiteral("正在生成 AI 摘要...")) {
            // The dialog is painted and the timer ticks while the request is pending.
            if (++ticks_while_asked == kTicksBeforeReply) server.release_delayed_replies();
        }
    });
    ticker.start();
    app->end_session();
    ticker.stop();
    EXPECT_GE(ticks_while_asked, kTicksBeforeReply);

    ASSERT_NE(window.save_progress(), nullptr);
    EXPECT_EQ(window.save_progress()->label()->text(), QStringLiteral("✓ 保存完成！"));
    ClientModeSessionStore store(data_file(home.data_dir(), CLIENT_MODE_SESSIONS_FILE));
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.get_all()[0]->summary, QStringLiteral("来访者谈到工作压力。"));
    EXPECT_EQ(app->messages().size(), 2u);   // a fresh conversation

    app.reset();
}

}  // namespace
}  // namespace tessomir::test
