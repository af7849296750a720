// SPDX-License-Identifier: GPL-3.0-or-later
// The program as main() assembles it, against a loopback chat server: a message typed into
// the real window and sent with Enter reaches the server with the system prompt first, the
// reply appears as a card, and the daily log holds the exchange. A second test starts the
// built binary itself in a temporary home.
#include "support/e2e_setup.h"
#include "support/fake_chat_server.h"
#include "support/platform_traits.h"
#include "support/temp_home.h"
#include "core/json.h"
#include "ui/application.h"
#include "ui/input_box.h"
#include "ui/question_box.h"
#include "ui/supervisor_view.h"
#include "ui/transcript_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QProcessEnvironment>
#include <QTest>
#include <functional>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tessomir;
using tessomir::test::E2eProgram;
using tessomir::test::FakeChatServer;
using tessomir::test::settings_for;
using tessomir::test::TempHome;
using tessomir::test::wait_until;

namespace {

// Collects the records of all matching log files, in QDir's name order, one JSON value per line. A
// folder that does not exist yet gives an empty list, so a test can poll this until the first
// record is there.
std::vector<Json> daily_log_records(const QString& home) {
    std::vector<Json> records;
    const QDir dir(home + QStringLiteral("/心理咨询记录"));
    for (const QString& name : dir.entryList({QStringLiteral("对话记录_*.jsonl")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // A file that ends in a newline leaves an empty last piece after the split, which is
            // no record.
            if (!line.trimmed().isEmpty()) records.push_back(Json::parse(line.toStdString()));
        }
    }
    return records;
}

// Sends one key press that carries the whole text and no key code. QTest::keyClicks goes through
// Latin-1 character by character and cannot type Chinese. sendEvent returns after delivery, so the
// text is in place before a Return that follows.
void type_text(QWidget* target, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

}  // namespace

TEST(EndToEnd, TypedMessageReachesTheServerAndTheReplyIsShownAndLogged) {
    E2eProgram program;
    FakeChatServer& server = program.server;
    const TempHome& home = program.home;
    // Set before anything is typed, since the server may be asked as soon as Return is pressed.
    server.reply_content(QStringLiteral("你好，今天想聊些什么？"));
    ui::MainWindow& window = program.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ui::InputBox* box = window.input_entry();
    box->setFocus();
    // Lets the change of focus take effect before the first key arrives.
    QApplication::processEvents();
    QTest::keyClicks(box, QStringLiteral("hello "));
    type_text(box, QStringLiteral("最近睡不好"));
    QTest::keyClick(box, Qt::Key_Return);

    // The request and the reply are waited for separately, so a failure shows whether the message
    // never left or the answer never came back.
    ASSERT_TRUE(wait_until([&] { return server.chat_requests().size() == 1; }));
    ASSERT_TRUE(wait_until([&] {
        return window.chat_display()->plain_text().contains(QStringLiteral("你好，今天想聊些什么？"));
    }));
    EXPECT_TRUE(window.send_btn()->isEnabled()) << "the input is unlocked after the reply";
    EXPECT_EQ(window.input_text(), QString());

    const Json request = server.last_request_json();
    const Json& messages = request.at("messages");
    // Just the system prompt and the typed message: the welcome line, though it is logged as a
    // record of its own, is not sent to the server.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].at("role"), "system");
    EXPECT_FALSE(messages[0].at("content").get<std::string>().empty());
    EXPECT_EQ(messages[1].at("role"), "user");
    // What was typed by key clicks and what came as one text event stand in one message, in the
    // order of typing.
    EXPECT_EQ(messages[1].at("content"), "hello 最近睡不好");
    const auto auth = server.chat_requests().front().header("Authorization");
    ASSERT_TRUE(auth.has_value());
    EXPECT_EQ(*auth, QByteArray("Bearer sk-e2e-test"));

    const std::vector<Json> records = daily_log_records(home.home());
    // The start-up line, the user's message and the reply. The last two keep the role names of the
    // request.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].at("role"), "系统");
    EXPECT_EQ(records[1].at("role"), "user");
    EXPECT_EQ(records[1].at("content"), "hello 最近睡不好");
    EXPECT_EQ(records[2].at("role"), "assistant");
    EXPECT_EQ(records[2].at("content"), "你好，今天想聊些什么？");
    for (const Json& r : records) {
        EXPECT_EQ(r.at("therapy"), "认知行为");
        EXPECT_EQ(r.at("user_role"), "来访者");
    }
}

TEST(EndToEnd, AStreamedReplyGrowsInTheWindowAndIsLoggedWhenComplete) {
    E2eProgram program;
    FakeChatServer& server = program.server;
    auto gate = std::make_shared<test::ChunkGate>();
    const QStringList deltas{QStringLiteral("我在，"), QStringLiteral("慢慢说。")};
    // The second delta arrives cut inside its "data:" line and inside a character.
    std::vector<QByteArray> chunks = FakeChatServer::event_chunks(deltas);
    // A copy, because chunks[2] is overwritten next and the inserts move the elements of the
    // vector.
    const QByteArray second = chunks[2];
    chunks[2] = second.left(3);
    // From byte 3 through the first byte of 慢, whose UTF-8 form is E6 85 A2. Were that character
    // at index 40, the three pieces would be bytes 0–2, 3–40 and 41 onward. Inserting at 3 and
    // then at 4 keeps them in order, ahead of the chunks that follow.
    chunks.insert(chunks.begin() + 3, second.mid(3, second.indexOf("\xE6\x85\xA2") + 1 - 3));
    chunks.insert(chunks.begin() + 4, second.mid(second.indexOf("\xE6\x85\xA2") + 1));
    server.reply_stream(chunks, gate);
    ui::MainWindow& window = program.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(program.app().stream_replies()) << "on by default";

    ui::InputBox* box = window.input_entry();
    box->setFocus();
    type_text(box, QStringLiteral("最近睡不好"));
    QTest::keyClick(box, Qt::Key_Return);
    // Lets through only enough for the first delta; the pieces of the second stay behind the gate,
    // which holds the half-grown state still for the checks below.
    gate->release(2);
    ui::TranscriptView* transcript = window.chat_display();
    // The two leading spaces are the card's indent and not part of the reply.
    ASSERT_TRUE(wait_until([&] { return transcript->growing_card_text() == QStringLiteral("  我在，"); }));
    EXPECT_FALSE(window.send_btn()->isEnabled());
    // The two records are the start-up line and the user's message.
    EXPECT_EQ(daily_log_records(program.home.home()).size(), 2u) << "the reply is logged only when complete";

    gate->open();
    // The send button is locked while the reply grows, so its unlocking marks the end of the
    // stream.
    ASSERT_TRUE(wait_until([&] { return window.send_btn()->isEnabled(); }));
    EXPECT_FALSE(transcript->has_growing_card());
    const QString shown = transcript->plain_text();
    // Fails if the finished reply were added beside the growing card, and also if the cut
    // character had been decoded in halves.
    EXPECT_EQ(shown.count(QStringLiteral("我在，慢慢说。")), 1) << "one card with the reply: " << shown.toStdString();
    const std::vector<Json> records = daily_log_records(program.home.home());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].at("content"), "我在，慢慢说。");
    // Matches the raw body, so it relies on the request being written as compact JSON without a
    // space after the colon.
    EXPECT_TRUE(server.chat_requests().front().body.contains("\"stream\":true"));
}

TEST(EndToEnd, QuestionWithAQuoteIsAskedWithTheFullPassage) {
    E2eProgram program;
    FakeChatServer& server = program.server;
    server.reply_content(QStringLiteral("这是一个很好的开放式提问。"));
    ui::MainWindow& window = program.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A 20-character passage of the welcome line, selected in the transcript.
    ui::TranscriptView* transcript = window.chat_display();
    // Offsets found in this text serve below as cursor positions in the document, so both must
    // count characters alike.
    const QString text = transcript->plain_text();
    int start = 0;
    while (start < text.size() && text.at(start).isSpace()) ++start;
    start = text.indexOf(QLatin1Char('\n'), start) + 1;  // past the card header
    while (start < text.size() && text.at(start).isSpace()) ++start;
    const QString passage = text.mid(start, 20);
    QTextCursor cursor(transcript->document());
    cursor.setPosition(start);
    // KeepAnchor leaves the anchor at start, so the selection covers the 20 characters from start
    // up to, but not including, start + 20.
    cursor.setPosition(start + 20, QTextCursor::KeepAnchor);
    transcript->setTextCursor(cursor);

    ui::QuestionBox* box = window.supervisor_entry();
    box->setFocus();
    QApplication::processEvents();
    type_text(box, QStringLiteral("请看这句"));
    // The click comes between the two typed parts, so the quote has text on both sides and its
    // place in the question can be checked.
    window.quote_btn()->click();
    type_text(box, QStringLiteral("合适吗"));
    QTest::keyClick(box, Qt::Key_Return);

    ASSERT_TRUE(wait_until([&] { return server.chat_requests().size() == 1; }));
    const Json messages = server.last_request_json().at("messages");
    // The passage replaces the short quote on a line of its own, with a blank line before the
    // rest. It is trimmed because a cut at 20 characters may end on white space.
    const QString question = QStringLiteral("请看这句\n") + passage.trimmed() + QStringLiteral("\n\n合适吗");
    // Nothing stands between the heading of the record and the question: no message has been
    // exchanged yet, and the welcome line is not counted as one.
    EXPECT_EQ(QString::fromStdString(messages[1].at("content").get<std::string>()),
              QStringLiteral("对话记录：\n\n\n督导师问题：") + question + QStringLiteral("\n请给出专业回答。"));
    ASSERT_TRUE(wait_until([&] {
        return window.supervisor_suggestion()->plain_text().contains(QStringLiteral("这是一个很好的开放式提问。"));
    }));
    const QString pane = window.supervisor_suggestion()->plain_text();
    EXPECT_TRUE(pane.contains(QStringLiteral("  ") + question)) << "the 我 card shows the expanded text";
    EXPECT_FALSE(pane.contains(QChar(0x201C))) << "no curly marks reach the card";
    // Sending leaves neither text in the box nor an entry in the quote map that could carry over
    // into the next question.
    EXPECT_EQ(box->plain_text(), QString());
    EXPECT_TRUE(program.app().quote_map().isEmpty());
}

TEST(EndToEnd, BuiltProgramStartsInATemporaryHomeAndRunsUntilStopped) {
    if (!tessomir::test::folders_follow_home()) GTEST_SKIP() << tessomir::test::kFoldersNotUnderHome;
    const QString binary = QStringLiteral(TESSOMIR_BINARY_PATH);
    ASSERT_TRUE(QFileInfo(binary).isExecutable()) << binary.toStdString();
    TempHome home;
    FakeChatServer server;
    const QString data_home = home.home() + QStringLiteral("/.local/share");
    const QString config_home = home.home() + QStringLiteral("/.config");
    const QString runtime = home.home() + QStringLiteral("/runtime");
    // QFile does not create missing folders, so the data folder has to exist before the settings
    // are written into it.
    QDir().mkpath(data_home + QStringLiteral("/Tessomir"));
    QDir().mkpath(config_home);
    QDir().mkpath(runtime);
    // The runtime directory must belong to its owner alone; Qt warns on the error stream about
    // wider permissions, and the check at the end accepts no such line.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // The enclosing block closes the file, and so writes out its buffer, before the program
        // starts and reads it.
        QFile settings(data_home + QStringLiteral("/Tessomir/counseling_config.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(settings_for(server.base_url()));
    }

    // Declared after home and server, so it is destroyed first: if an ASSERT leaves the test
    // early, the QProcess destructor kills the program while its folders and server are still
    // there.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.home());
    // The XDG variables take precedence over HOME. If they were inherited, the program would work
    // in the real user's folders.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data_home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(binary, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The first conversation's welcome line in the daily log shows the window was built and
    // the engine ran its start-up sequence on it.
    ASSERT_TRUE(wait_until([&] { return !daily_log_records(home.home()).empty(); }, 20000))
        << program.readAllStandardError().toStdString();
    // Guards against a program that writes its first record and then quits.
    EXPECT_EQ(program.state(), QProcess::Running);
    const std::vector<Json> records = daily_log_records(home.home());
    EXPECT_EQ(records.front().at("role"), "系统");
    EXPECT_EQ(server.chat_requests().size(), 0u) << "nothing is sent before the user types";

    // On Unix this sends SIGTERM. A process that the signal ends without a handler is reported by
    // QProcess as CrashExit, which is the expected result here.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
    // Ended by the signal, not on its own: the event loop kept the program alive until then.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "exit code " << program.exitCode();
    // Read after the program has ended, so output from its shutdown is included.
    const QByteArray errors = program.readAllStandardError();
    // The audio libraries' own chatter on a machine without sound cards is not ours.
    QStringList own_lines;
    for (const QString& line : QString::fromUtf8(errors).split(QLatin1Char('\n'))) {
        static const QStringList library_prefixes = {
            QStringLiteral("ALSA lib"), QStringLiteral("Cannot connect to server"), QStringLiteral("jack server"),
            QStringLiteral("JackShm")};
        const bool from_library = std::any_of(library_prefixes.begin(), library_prefixes.end(),
            [&](const QString& p) { return line.startsWith(p); });
        // Whatever is neither blank nor begins with a known library prefix counts as the program's
        // own, so a new warning fails the test until it is dealt with.
        if (!line.trimmed().isEmpty() && !from_library) own_lines << line;
    }
    EXPECT_TRUE(own_lines.isEmpty()) << own_lines.join(QLatin1Char('\n')).toStdString();
    // Searches the full output and not only own_lines, so the key may not appear in a library's
    // line either.
    EXPECT_FALSE(errors.contains("sk-e2e-test"));
}
