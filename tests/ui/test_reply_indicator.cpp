// SPDX-License-Identifier: GPL-3.0-or-later
// The waiting sign at the transcript's foot: shown while a reply is pending, never part of the
// transcript's text, gone with the reply or the error line, animated only while shown.
#include "test_main_window_fixture.h"
#include "support/e2e_setup.h"
#include "ui/conversation_panel.h"
#include "ui/input_box.h"
#include "ui/reply_indicator.h"
#include "ui/transcript_view.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

// Drives a main window against a fake chat server and checks the waiting sign around one sent
// message. send() types the text and presses Return, and the request then stays queued, so the
// pending state lasts until a test calls answer(), which runs the worker's job and then the posted
// result. The server's reply has to be queued before answer(), because that is when the request is
// made.
struct PendingReply {
    test::FakeChatServer server;
    // Needs the server's address, so it is declared after the server; it is also destroyed first.
    WindowHarness h{test::settings_for(server.base_url())};

    ReplyIndicator* sign() const { return h.window->conversation_panel()->reply_indicator(); }
    QString transcript() const { return h.window->chat_display()->toPlainText(); }

    void send(const QString& text) {
        h.show();
        h.window->input_entry()->setFocus();
        h.window->input_entry()->setPlainText(text);
        QTest::keyClick(h.window->input_entry(), Qt::Key_Return);
    }
    // The worker's request, then its result on the UI thread.
    void answer() {
        h.pool.run_all();
        h.scheduler.run_posted();
    }
};

}  // namespace

TEST(ReplyIndicator, ShownAtTheTranscriptsFootWhilePendingAndNotInTheText) {
    PendingReply r;
    r.server.reply_content(QStringLiteral("你好，我在听。"));
    EXPECT_TRUE(r.sign()->isHidden());
    r.send(QStringLiteral("我最近睡不好"));
    ASSERT_TRUE(r.sign()->isVisible());
    EXPECT_TRUE(r.sign()->text().startsWith(QStringLiteral("对方正在输入")));
    EXPECT_TRUE(r.sign()->animating());
    EXPECT_FALSE(r.transcript().contains(QStringLiteral("对方正在输入")));
    // Over the viewport's lower edge, inside it.
    QWidget* viewport = r.h.window->chat_display()->viewport();
    EXPECT_EQ(r.sign()->parentWidget(), viewport);
    EXPECT_TRUE(viewport->rect().contains(r.sign()->geometry()));
    EXPECT_GT(r.sign()->geometry().top(), viewport->height() / 2);

    // The dots move: the step timer changes the text while the reply is pending.
    const QString before = r.sign()->text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.sign()->text() != before; }, 10 * ReplyIndicator::STEP_MS));
    EXPECT_TRUE(r.sign()->text().startsWith(QStringLiteral("对方正在输入")));

    r.answer();
    EXPECT_TRUE(r.transcript().contains(QStringLiteral("你好，我在听。")));
    EXPECT_TRUE(r.sign()->isHidden());
    EXPECT_FALSE(r.sign()->animating());
}

TEST(ReplyIndicator, GoneWhenTheErrorLineIsAdded) {
    PendingReply r;
    // Enough failures for up to three attempts to meet a 500 within the single answer() call.
    for (int i = 0; i < 3; ++i) r.server.reply_status(500, "{}");
    r.send(QStringLiteral("在吗"));
    ASSERT_TRUE(r.sign()->isVisible());
    r.answer();
    EXPECT_TRUE(r.transcript().contains(QStringLiteral("API请求错误")));
    EXPECT_TRUE(r.sign()->isHidden());
    EXPECT_FALSE(r.sign()->animating());
}

TEST(ReplyIndicator, FollowsTheTranscriptsHeight) {
    PendingReply r;
    r.server.reply_content(QStringLiteral("嗯"));
    r.send(QStringLiteral("你好"));
    // Resized while the reply is still pending, so the sign that is already shown has to be moved.
    r.h.window->resize(1600, 1000);
    QApplication::processEvents();
    QWidget* viewport = r.h.window->chat_display()->viewport();
    // QRect::bottom() is top + height - 1, hence the extra 1: in a viewport 600 high, a margin of
    // 8 puts the bottom at 591.
    EXPECT_EQ(r.sign()->geometry().bottom(), viewport->height() - 1 - 8);
    r.answer();
}
