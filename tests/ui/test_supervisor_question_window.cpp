// SPDX-License-Identifier: GPL-3.0-or-later
// A question to the supervisor in the real window: the 提问 button waits while the question
// is out, and a failure shows a 系统 card instead of nothing.
#include "test_main_window_fixture.h"

#include "support/fake_chat_server.h"
#include "ui/question_box.h"
#include "ui/supervisor_view.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tessomir::window_test {
namespace {

// A settings line with a clear (legacy) chat key on the fake server.
QByteArray settings_for(const test::FakeChatServer& server) {
    return QByteArray(R"({"deepseek_key": "sk-test-secret", "baidu_app_id": "", "baidu_api_key": "", )"
                      R"("baidu_secret_key": "", "font_preset": "中", "pane_sashes": {}, "endpoints": {"deepseek": ")") +
           server.base_url().toUtf8() + "\"}}";
}

TEST(SupervisorQuestionWindow, TheAskButtonWaitsAndAFailureShowsASystemCard) {
    struct Case {
        const char* name;
        bool fails;
        QString card_start;
    };
    const Case cases[] = {
        {"answered", false, QStringLiteral("先共情，再澄清。")},
        {"failed", true, QStringLiteral("提问失败: ")},
    };
    for (const Case& c : cases) {
        test::FakeChatServer server;
        if (c.fails) {
            for (int i = 0; i < 3; ++i) server.reply_status(401, "{\"error\": \"bad key\"}");
        } else {
            server.reply_content(QStringLiteral("先共情，再澄清。"));
        }
        WindowHarness h(settings_for(server));
        h.show();
        QPushButton* ask = h.window->supervisor_send_btn();
        ASSERT_EQ(ask->text(), QStringLiteral("提问"));
        h.window->supervisor_entry()->setFocus();
        h.window->supervisor_entry()->insertPlainText(QStringLiteral("怎么回应更好？"));
        QTest::mouseClick(ask, Qt::LeftButton);
        EXPECT_FALSE(ask->isEnabled()) << c.name;
        EXPECT_EQ(ask->text(), QStringLiteral("等待回复…")) << c.name;

        while (h.pool.run_all() + h.scheduler.run_posted() > 0) {
        }
        EXPECT_TRUE(ask->isEnabled()) << c.name;
        EXPECT_EQ(ask->text(), QStringLiteral("提问")) << c.name;
        const QString pane = h.window->supervisor_suggestion()->toPlainText();
        EXPECT_TRUE(pane.contains(c.card_start)) << c.name << " " << pane.toStdString();
        EXPECT_EQ(pane.contains(QStringLiteral("系统")), c.fails) << c.name;
        EXPECT_FALSE(pane.contains(QStringLiteral("sk-test-secret"))) << c.name;
    }
}

}  // namespace
}  // namespace tessomir::window_test
