// SPDX-License-Identifier: GPL-3.0-or-later
// The program as main() assembles it (the Qt event loop, a pool of three threads) reads its
// stores after the window is up: the loaded client reaches the toolbar through the event loop,
// and closing the program while the store is still being read leaves the file as it was.
#include "core/paths.h"
#include "core/records.h"
#include "core/store_writer.h"
#include "core/stores.h"
#include "support/e2e_setup.h"
#include "support/fake_chat_server.h"
#include "support/no_audio.h"
#include "support/temp_home.h"
#include "ui/application.h"
#include "ui/toolbar.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessomir;
using tessomir::test::FakeChatServer;
using tessomir::test::TempHome;
using tessomir::test::wait_until;

namespace {

AppContext context_in(const TempHome& home) {
    AppContext context = ui::default_app_context();
    context.data_dir = home.data_dir();
    context.home_dir = home.home();
    context.key_file = home.key_file();
    context.sleeper = [](double) {};
    tessomir::test::without_audio(context);
    return context;
}

// `profiles` profiles named 甲, 乙1, 乙2, … with a few saved rounds each; one client-mode round.
void write_stores(const TempHome& home, int profiles) {
    std::vector<std::shared_ptr<ClientProfile>> all;
    for (int i = 0; i < profiles; ++i) {
        auto p = std::make_shared<ClientProfile>();
        p->name = i == 0 ? QStringLiteral("甲") : QStringLiteral("乙%1").arg(i);
        for (int r = 1; r <= 3; ++r) {
            p->add_session(Session(r, QStringLiteral("2026-02-01T10:00:00"),
                                   {SessionMessage(QStringLiteral("咨询师"), QStringLiteral("最近睡得怎么样？").repeated(20)),
                                    SessionMessage(QStringLiteral("来访者"), QStringLiteral("还是很难入睡。").repeated(20))},
                                   QStringLiteral("谈到了睡眠。"), Json::object()));
        }
        all.push_back(p);
    }
    home.write(QString::fromLatin1(CLIENTS_FILE), write_client_profiles(all));   // the store's own format
    ClientModeSessionStore rounds(home.file(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE)));
    rounds.add(std::make_shared<Session>(1, QStringLiteral("2026-02-02T10:00:00"),
                                         std::vector<SessionMessage>{SessionMessage(QStringLiteral("来访者"), QStringLiteral("我睡不好"))},
                                         QStringLiteral("第一次谈失眠。"), Json::object()));
}

TEST(BackgroundLoad, TheLoadedClientReachesTheToolbarThroughTheEventLoop) {
    TempHome home;
    FakeChatServer server;
    home.write(QStringLiteral("counseling_config.json"), tessomir::test::settings_for(server.base_url()));
    write_stores(home, 2);
    ui::AssembledApplication program(context_in(home), make_qt_scheduler(), make_thread_pool(3));
    program.window().show();
    ASSERT_TRUE(wait_until([&] { return program.app().stores_loaded(); }));
    EXPECT_EQ(program.window().toolbar()->manage_clients_btn->text(), QStringLiteral("👥 甲"));
    EXPECT_TRUE(program.app().messages()[0].content.contains(QStringLiteral("历史咨询回顾：第1轮：第一次谈失眠。")));
    EXPECT_EQ(program.app().clients().size(), 2u);
}

TEST(BackgroundLoad, ClosingWhileTheStoreIsReadLeavesItsFileAsItWas) {
    TempHome home;
    write_stores(home, 300);
    const QByteArray clients = home.read(QString::fromLatin1(CLIENTS_FILE));
    const QStringList files = QDir(home.data_dir()).entryList(QDir::Files, QDir::Name);
    {
        ui::AssembledApplication program(context_in(home), make_qt_scheduler(), make_thread_pool(3));
        program.window().show();
    }   // closed at once: the read is still queued or running
    EXPECT_EQ(home.read(QString::fromLatin1(CLIENTS_FILE)), clients);
    EXPECT_EQ(QDir(home.data_dir()).entryList(QDir::Files, QDir::Name), files);
}

}  // namespace
