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
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

const QString kSummaryReply = QStringLiteral("来访者谈到工作压力。\n{\"belief_intensity\": 6, \"defense_level\": 5, \"insight_gained\": true}");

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
    server.reply_content(kSummaryReply, 2000);
    boxes.answers = {true};

    constexpr int kTickMs = 20;
    QElapsedTimer clock;
    std::vector<qint64> ticks;
    int ticks_with_dialog = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ticks.push_back(clock.elapsed());
        ui::SaveProgressDialog* dialog = window.save_progress();
        if (dialog && dialog->isVisible() && dialog->label()->text() == QStringLiteral("正在生成 AI 摘要...")) {
            ++ticks_with_dialog;
        }
    });
    clock.start();
    ticker.start();
    app->end_session();
    const qint64 took = clock.elapsed();
    ticker.stop();

    ASSERT_GE(took, 1900);   // the summary really took its two seconds
    qint64 longest_gap = ticks.empty() ? took : ticks.front();
    for (size_t i = 1; i < ticks.size(); ++i) longest_gap = std::max(longest_gap, ticks[i] - ticks[i - 1]);
    if (!ticks.empty()) longest_gap = std::max(longest_gap, took - ticks.back());
    std::cout << "[ figures ] save took " << took << " ms, " << ticks.size() << " ticks, longest gap "
              << longest_gap << " ms" << std::endl;
    // Never more than two ticks missed in a row.
    EXPECT_LT(longest_gap, 3 * kTickMs);
    EXPECT_GT(ticks_with_dialog, 50);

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
