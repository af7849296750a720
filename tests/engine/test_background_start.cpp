// SPDX-License-Identifier: GPL-3.0-or-later
// The start as the program runs it: the window and the opening conversation first, the client
// stores on the worker pool, the audio probe there once the window has been painted, applied
// when they arrive. What the user ends up
// with is what the start that read everything in the constructor gave, and nothing the user
// does meanwhile sees, or writes, a store that has not been read yet.
#include "core/json.h"
#include "core/paths.h"
#include "core/qt_strings.h"
#include "engine_harness.h"
#include "support/log_capture.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// Starts the application with its stores still queued on a worker pool and drives the load by
// hand, so that a test can act before, during or after it. write_fixture() puts the records on
// disk first, let_loads_finish() takes the load and the audio probe to their end, and shown()
// turns the state into texts that can be compared with those of a start that read everything in
// the constructor. The harness's pool runs nothing until told. Where real threads are needed the
// test builds the application itself, and then has to destroy it before the pool.
const QString kReview = QStringLiteral("历史咨询回顾：第1轮：第一次谈失眠。第2轮：谈到了工作压力。");

// Two profiles (甲 with one saved round) and two client-mode rounds with summaries: the
// opening system prompt reviews the rounds, and the client button names 甲.
void write_fixture(const TempHome& home) {
    ClientRepository repo(home.file(QString::fromLatin1(CLIENTS_FILE)));
    auto jia = std::make_shared<ClientProfile>(profile_named(QStringLiteral("甲")));
    Json state = Json::object();
    state["belief_intensity"] = 6;
    state["defense_level"] = 5;
    state["insight_gained"] = true;
    // The session goes into the profile before the profile goes into the store, so the record is
    // written with its saved round.
    jia->add_session(Session(1, QStringLiteral("2026-02-01T10:00:00"),
                             {SessionMessage(QStringLiteral("咨询师"), QStringLiteral("你好"))},
                             QStringLiteral("谈到了失眠。"), state));
    // Keep 甲 first: the tests expect it as the current client after the load and at index 0 of the
    // store when it is read again.
    repo.add(jia);
    repo.add(std::make_shared<ClientProfile>(profile_named(QStringLiteral("乙"), QStringLiteral("男性"))));
    ClientModeSessionStore rounds(home.file(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE)));
    // The summaries of these two rounds, each behind its round number, are what kReview expects in
    // the system prompt. Changing a text here means changing it there.
    rounds.add(std::make_shared<Session>(1, QStringLiteral("2026-02-02T10:00:00"),
                                         std::vector<SessionMessage>{SessionMessage(QStringLiteral("来访者"), QStringLiteral("我睡不好"))},
                                         QStringLiteral("第一次谈失眠。"), Json::object()));
    rounds.add(std::make_shared<Session>(2, QStringLiteral("2026-02-03T10:00:00"),
                                         std::vector<SessionMessage>{SessionMessage(QStringLiteral("来访者"), QStringLiteral("加班太多"))},
                                         QStringLiteral("谈到了工作压力。"), Json::object()));
}

// Everything of the engine a user can see or reach, as text.
struct Shown {
    QStringList messages;   // "role|content"
    QStringList clients;
    QString current_client;
    QString button_label;
    QString role;
    QString therapy;
    // No count can be -1, so a Shown that was never filled differs from one of an application
    // without rounds.
    int client_mode_rounds = -1;
    QStringList log;        // the daily log, "role|content"
    AudioCaptureStatus audio = AudioCaptureStatus::LibraryMissing;
    bool audio_usable = false;

    // Compares every field, so a field added later takes part in the comparison of the two starts
    // without further work.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this overload through the argument's namespace. Role, therapy, log and audio
// take part in the comparison but are not printed.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.messages.join(QStringLiteral("\n")).toStdString() << "\nclients " << s.clients.join(QLatin1Char(',')).toStdString()
        << " current " << s.current_client.toStdString() << " button " << s.button_label.toStdString() << " rounds "
        << s.client_mode_rounds;
}

// Copies names and contents, never pointers, because the two states to be compared come from
// separate applications that share no objects.
Shown shown(EngineHarness& h) {
    Shown s;
    CounselingApp& app = *h.app;
    for (const auto& m : app.messages()) s.messages << m.role + QLatin1Char('|') + m.content;
    for (const auto& p : app.clients()) s.clients << p->name;
    // A missing client gets a text of its own, so it cannot be mistaken for a client with an empty
    // name.
    s.current_client = app.current_client() ? app.current_client()->name : QStringLiteral("(none)");
    s.button_label = app.client_button_label();
    s.role = app.role();
    s.therapy = app.therapy_approach();
    s.audio = app.availability().audio_capture_status;
    s.audio_usable = app.availability().audio_capture;
    for (const Json& r : h.log_records()) {
        s.log << to_qstring(r["role"].get<std::string>()) + QLatin1Char('|') + to_qstring(r["content"].get<std::string>());
    }
    s.client_mode_rounds = app.client_mode_store().count();   // last: it waits for the load
    return s;
}

// The window reports its first paint, as the real one does; then the pool's jobs run and
// their posted results are applied.
void let_loads_finish(EngineHarness& h) {
    // The order counts: the paint queues the probe, the jobs then post their results, and only the
    // posted results change the application. With the last two steps swapped the answers would
    // stay in the scheduler.
    h.app->on_window_painted();
    h.pool.run_all();
    h.scheduler.run_posted();
}

// Sorted by name, so that two listings of an unchanged directory compare equal.
QStringList data_files(const TempHome& home) {
    return QDir(home.data_dir()).entryList(QDir::Files, QDir::Name);
}

TEST(BackgroundStart, TheWindowAndTheOpeningConversationComeBeforeTheStores) {
    EngineHarness h;
    write_fixture(h.home);
    // This flag and the hook below have to be set before start(), which copies both into the
    // context.
    h.background = true;
    // The start-up bench's hook: once, when the window already shows the loaded client.
    QStringList hook_saw;
    h.on_stores_loaded = [&] { hook_saw << h.view.client_button; };
    h.start();

    // Built and drawn, with the stores still on the pool.
    EXPECT_EQ(h.view.create_widgets_count, 1);
    EXPECT_TRUE(h.view.calls.contains(QStringLiteral("refresh_display|end")));
    EXPECT_FALSE(h.app->stores_loaded());
    EXPECT_FALSE(h.app->audio_probed());
    EXPECT_EQ(h.pool.pending(), 1);   // the stores; the probe waits for the window's paint
    EXPECT_EQ(h.app->messages().size(), 2u);
    // Nothing about the clients is put on the window before they are known; in the opening
    // role the client controls are hidden anyway.
    EXPECT_EQ(h.view.count(QStringLiteral("set_client_button_label")), 0);
    EXPECT_EQ(h.app->role(), Role::CLIENT);
    EXPECT_FALSE(h.app->availability().audio_capture);

    let_loads_finish(h);
    EXPECT_TRUE(h.app->stores_loaded());
    EXPECT_TRUE(h.app->audio_probed());
    EXPECT_EQ(h.view.client_button, QStringLiteral("👥 甲"));
    EXPECT_TRUE(h.app->messages()[0].content.contains(kReview)) << h.app->messages()[0].content.toStdString();
    // Comparing with a list of one entry checks two things: the hook ran once, and the button
    // already carried the client's name by then.
    EXPECT_EQ(hook_saw, QStringList{QStringLiteral("👥 甲")});
}

TEST(BackgroundStart, EndsInTheStateOfTheStartThatReadEverythingFirst) {
    struct Run {
        Shown after_start;
        QStringList start_calls;
        Shown after_role_switch;
        QStringList switch_calls;
    };
    // Each run has a harness and a temporary home of its own, so the second start cannot read
    // anything the first one wrote.
    const auto run = [](bool background) {
        Run r;
        EngineHarness h;
        write_fixture(h.home);
        // Differs from the LibraryMissing that a start without a probe reports, so the comparison
        // covers an answer that really came from the probe.
        h.audio = AudioCaptureStatus::NoInputDevice;
        h.background = background;
        h.start();
        let_loads_finish(h);
        r.after_start = shown(h);
        r.start_calls = h.view.calls;
        // Drops the calls of the start, so that switch_calls holds those of the role switch alone.
        h.view.clear_log();
        h.app->set_role(Role::COUNSELOR);
        h.settle();
        r.after_role_switch = shown(h);
        r.switch_calls = h.view.calls;
        return r;
    };
    const Run before = run(false);
    const Run background = run(true);

    EXPECT_EQ(background.after_start, before.after_start);
    // Equality would also hold if both starts had lost the review, so the content itself is
    // checked once on the reference run.
    EXPECT_TRUE(before.after_start.messages.value(0).contains(kReview));
    EXPECT_EQ(before.after_start.current_client, QStringLiteral("甲"));
    // The same calls, and then the window is told the loaded client.
    const QStringList told_loaded = {QStringLiteral("set_client_button_label|👥 甲"), QStringLiteral("update_status")};
    // The whole list is compared, so one redraw too many or another order of the calls fails as
    // well.
    EXPECT_EQ(background.start_calls, before.start_calls + told_loaded);

    // After the load nothing may tell the two starts apart any more, so the switch has to give
    // equal calls without an addition.
    EXPECT_EQ(background.after_role_switch, before.after_role_switch);
    EXPECT_EQ(background.switch_calls, before.switch_calls);
    // In the counsellor role the second message names the client. value() gives an empty string if
    // there is no such message, so the check fails instead of the program stopping.
    EXPECT_TRUE(before.after_role_switch.messages.value(1).contains(QStringLiteral("「甲」")));
}

TEST(BackgroundStart, AnOperationBeforeTheLoadHasFinishedWaitsAndSeesTheLoadedStores) {
    const struct {
        const char* name;
        // Empty in the first two cases, where the accessor called by the check is itself the
        // operation that has to wait for the load.
        std::function<void(CounselingApp&)> act;
        std::function<void(CounselingApp&)> check;
    } cases[] = {
        {"the client manager's store",
         [](CounselingApp&) {},
         [](CounselingApp& app) { EXPECT_EQ(app.client_repo().count(), 2); }},
        {"the client-mode history", [](CounselingApp&) {},
         [](CounselingApp& app) {
             EXPECT_EQ(app.client_mode_store().count(), 2);
             // Rounds 1 and 2 are stored, so 3 can come out only if the file has been read.
             EXPECT_EQ(app.client_mode_store().get_next_round_number(), 3);
         }},
        {"a switch to the counsellor role", [](CounselingApp& app) { app.set_role(Role::COUNSELOR); },
         [](CounselingApp& app) {
             // A failed ASSERT leaves only this lambda, which is enough to keep the next line from
             // using a null client; the loop's own checks still run.
             ASSERT_TRUE(app.current_client_used());
             EXPECT_EQ(app.current_client_used()->name, QStringLiteral("甲"));
             EXPECT_TRUE(app.messages()[0].content.startsWith(QStringLiteral("你是一位正在寻求心理咨询的来访者。\n基本信息：甲")));
         }},
        {"a therapy switch", [](CounselingApp& app) { app.set_therapy(QStringLiteral("人本主义")); },
         [](CounselingApp& app) {
             EXPECT_TRUE(app.messages()[0].content.contains(QStringLiteral("专长于人本主义")));
             // The switch rebuilds the prompt, and the rebuilt one must still review the rounds
             // that were loaded on the way.
             EXPECT_TRUE(app.messages()[0].content.contains(kReview));
         }},
        {"the client dialogs' refresh", [](CounselingApp& app) { app.refresh_client_list(); },
         [](CounselingApp& app) { EXPECT_EQ(app.current_client()->name, QStringLiteral("甲")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        write_fixture(h.home);
        h.background = true;
        h.start();
        // If the stores were loaded already, the case would prove nothing about waiting, so it
        // stops here.
        ASSERT_FALSE(h.app->stores_loaded());
        c.act(*h.app);
        c.check(*h.app);
        EXPECT_TRUE(h.app->stores_loaded());
        EXPECT_EQ(h.view.client_button, QStringLiteral("👥 甲"));
        const std::shared_ptr<ClientProfile> current = h.app->current_client();
        // Taken after the check, because the check's own accessors may be what loads the stores
        // and updates the window.
        const QStringList calls = h.view.calls;

        // The job that was due to load, and its posted result, change nothing any more.
        let_loads_finish(h);
        // Compares the pointers: a second load would bring a new object for 甲, equal in content
        // but not the one other parts already hold.
        EXPECT_EQ(h.app->current_client(), current);
        EXPECT_EQ(h.view.calls, calls);
    }
}

TEST(BackgroundStart, AMessageSentBeforeTheLoadCarriesTheSystemPromptOfTheLoadedRounds) {
    EngineHarness h;
    write_fixture(h.home);
    h.background = true;
    h.start();
    h.server.reply_content(QStringLiteral("请说说看。"));
    h.view.input = QStringLiteral("你好");
    // Nothing has run the pool so far, so the prompt can contain the review only if sending itself
    // waits for the stores.
    h.app->send_message();
    h.settle();
    const Json request = h.server.last_request_json();
    const QString system = to_qstring(request["messages"][0]["content"].get<std::string>());
    EXPECT_TRUE(system.contains(kReview)) << system.toStdString();
    // The text that was sent is also the one the conversation keeps, so no prompt from before the
    // load went out.
    EXPECT_EQ(system, h.app->messages()[0].content);
}

TEST(BackgroundStart, WritesDuringTheLoadKeepEveryStoredRecord) {
    // Real workers: the write comes while the load runs, or before it has begun.
    TempHome home;
    write_fixture(home);
    FakeView view;
    ManualScheduler scheduler;
    // Three real threads, so the load may be queued, running or finished when the first add()
    // comes. The expected files are the same in each case.
    std::unique_ptr<WorkerPool> pool = make_thread_pool(3);
    AppContext context = test_context(home);
    context.load_in_background = true;
    auto app = std::make_unique<CounselingApp>(view, scheduler, *pool, std::move(context));
    // client_repo() returns only once the stores are loaded. Adding to a store not yet read would
    // write a file that holds 丙 alone.
    app->client_repo().add(std::make_shared<ClientProfile>(profile_named(QStringLiteral("丙"))));
    app->client_mode_store().add(std::make_shared<Session>(
        3, QStringLiteral("2026-02-04T10:00:00"),
        std::vector<SessionMessage>{SessionMessage(QStringLiteral("来访者"), QStringLiteral("好多了"))}, QString(),
        Json::object()));
    // The application goes before the pool it holds a reference to. Resetting the pool then ends
    // the workers, so nothing can be posted after the next line.
    app.reset();
    pool.reset();
    // A worker's result may still be waiting for an application that no longer exists; running it
    // must change nothing.
    scheduler.run_posted();

    QStringList names;
    // Reads the file through a new repository, so the check sees what reached the disk and not
    // what was in memory.
    for (const auto& p : ClientRepository(home.file(QString::fromLatin1(CLIENTS_FILE))).get_all()) names << p->name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    // The add rewrote the whole file, and 甲 must have kept its saved round through that.
    EXPECT_EQ(ClientRepository(home.file(QString::fromLatin1(CLIENTS_FILE))).at(0)->sessions.size(), 1u);
    EXPECT_EQ(ClientModeSessionStore(home.file(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE))).count(), 3);
}

TEST(BackgroundStart, ARoundSavedRightAfterTheStartGetsTheNextNumberAfterTheStoredOnes) {
    EngineHarness h;
    write_fixture(h.home);
    h.background = true;
    h.start();
    h.send(QStringLiteral("我最近睡不好"), QStringLiteral("能多说一些吗？"));
    // Set only after send() has used up its own reply, so that this one answers the request for
    // the summary. It carries a summary line and a state line with JSON.
    h.server.reply_content(QStringLiteral("摘要：谈到睡眠。\n状态：{\"belief_intensity\": 7, \"defense_level\": 6, \"insight_gained\": false}"));
    // The answer has to be ready before end_session(), which asks whether to save the round.
    h.view.answer({true});
    h.app->end_session();
    h.settle();
    // Two rounds are stored, so the question must offer 3. A store still unread would have led to
    // another number.
    ASSERT_EQ(h.view.question_texts().value(0), QStringLiteral("是否将当前对话保存为第 3 轮咨询记录？"));
    const auto rounds = ClientModeSessionStore(h.home.file(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE))).get_all();
    // Stops here on another count, because the lines below index the first and third round.
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_EQ(rounds[0]->summary, QStringLiteral("第一次谈失眠。"));
    EXPECT_EQ(rounds[2]->round, 3);
}

TEST(BackgroundStart, AnUnreadableStoreIsReportedAndCopiedAsideAsWhenReadFirst) {
    const QByteArray broken = "[{\"name\": ";
    const auto notice = [&](bool background, QStringList* errors) {
        EngineHarness h;
        h.home.write(QString::fromLatin1(CLIENTS_FILE), broken);
        // Valid JSON of the wrong shape, beside a clients file that is cut off in the middle. With
        // both present a start still shows one box and logs one critical line, the one about the
        // clients.
        h.home.write(QString::fromLatin1(CUSTOM_THERAPIES_FILE), "{\"not\": \"a list\"}");
        h.background = background;
        // Has to exist before start(), since a start that reads in the constructor logs the error
        // there.
        LogCapture log;
        h.start();
        h.settle();
        *errors = log.lines(QtCriticalMsg);
        const auto boxes = h.view.calls_named(QStringLiteral("show_warning"));
        // Not an ASSERT, which cannot be used in a function that returns a value. The next line
        // therefore handles an empty list itself.
        EXPECT_EQ(boxes.size(), 1u);
        const QString text = boxes.empty() ? QString() : boxes[0].value(1);

        // The first rewrite keeps the unreadable bytes in a copy beside the file.
        h.app->client_repo().add(std::make_shared<ClientProfile>(profile_named(QStringLiteral("丙"))));
        const QStringList copies =
            QDir(h.home.data_dir()).entryList({QStringLiteral("clients.json.unreadable-*")}, QDir::Files);
        EXPECT_EQ(copies.size(), 1);
        EXPECT_EQ(h.home.read(copies.value(0)), broken);
        // The new file holds 丙 alone; what could not be read lives on only in the copy.
        EXPECT_EQ(ClientRepository(h.home.file(QString::fromLatin1(CLIENTS_FILE))).count(), 1);
        // Each run has its own temporary directory, so without the placeholder the two notices
        // would differ by their paths. The replacement works on a copy because it changes the
        // string in place.
        return QString(text).replace(h.home.data_dir(), QStringLiteral("<data>"));
    };
    QStringList errors_before, errors_background;
    const QString before = notice(false, &errors_before);
    const QString background = notice(true, &errors_background);
    EXPECT_TRUE(before.contains(QStringLiteral("<data>/clients.json"))) << before.toStdString();
    EXPECT_EQ(background, before);
    ASSERT_EQ(errors_background.size(), 1);
    EXPECT_TRUE(errors_background[0].startsWith(QStringLiteral("加载来访者数据失败: "))) << errors_background[0].toStdString();
    EXPECT_EQ(errors_background, errors_before);
}

TEST(BackgroundStart, WithoutAKeyTheUnreadableFilesBoxComesBeforeTheSettingsDialog) {
    EngineHarness h;
    h.home.write(QString::fromLatin1(CLIENTS_FILE), "[{\"name\": ");
    h.background = true;
    LogCapture quiet;
    h.start(false);
    // The settings dialog falls due while the stores are still on the pool.
    h.scheduler.advance(100);
    // Nobody has told the pool to run, so the stores can only have been loaded by the timer that
    // came due, which needs them before its dialog.
    EXPECT_TRUE(h.app->stores_loaded());
    h.scheduler.run_posted();
    // Keeps just the box and the dialog, as their order is what counts here and not the other
    // calls between them.
    const QStringList order = h.view.calls.filter(QRegularExpression(QStringLiteral("^(show_warning|show_api_dialog)")));
    ASSERT_EQ(order.size(), 2) << order.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(order[0].startsWith(QStringLiteral("show_warning"))) << order.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(order[1], QStringLiteral("show_api_dialog"));
}

TEST(BackgroundStart, ClosingDuringTheLoadWritesNothing) {
    const struct {
        const char* name;
        bool real_workers;
        QByteArray clients;   // empty: the fixture
        bool painted = false;   // the audio probe is on the pool too
    } cases[] = {
        {"queued jobs, never run", false, {}},
        {"real workers, closed at once", true, {}},
        {"an unreadable store, closed before it was read", false, "[{\"name\": "},
        {"queued jobs and the probe after the paint, never run", false, {}, true},
        {"real workers, the probe after the paint, closed at once", true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        write_fixture(home);
        if (!c.clients.isEmpty()) home.write(QString::fromLatin1(CLIENTS_FILE), c.clients);
        // Listed after a case has put in its own clients file, so that a copy set aside during the
        // start would show up as an extra name.
        const QStringList files = data_files(home);
        const QByteArray clients = home.read(QString::fromLatin1(CLIENTS_FILE));
        const QByteArray rounds = home.read(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE));

        FakeView view;
        ManualScheduler scheduler;
        InlineWorkerPool inline_pool;
        std::unique_ptr<WorkerPool> threads = c.real_workers ? make_thread_pool(3) : nullptr;
        // Both kinds of pool go through one reference, so the same closing steps run with queued
        // jobs and with real threads.
        WorkerPool& pool = threads ? *threads : inline_pool;
        AppContext context = test_context(home);
        context.load_in_background = true;
        auto app = std::make_unique<CounselingApp>(view, scheduler, pool, std::move(context));
        if (c.painted) app->on_window_painted();
        // Cancelling comes first, while the application still exists; the jobs and results left
        // over then run after it is gone.
        app->cancel_jobs();
        app.reset();
        threads.reset();        // joins the workers
        inline_pool.run_all();  // what was queued runs only now
        scheduler.run_posted();

        // The names reveal an added or removed file, and the two reads below reveal a store
        // rewritten in place.
        EXPECT_EQ(data_files(home), files);
        EXPECT_EQ(home.read(QString::fromLatin1(CLIENTS_FILE)), clients);
        EXPECT_EQ(home.read(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE)), rounds);
    }
}

TEST(BackgroundStart, APressBeforeTheAudioProbeHasAnsweredIsJudgedByItsAnswer) {
    const struct {
        AudioCaptureStatus probed;
        const char* call;
    } cases[] = {
        {AudioCaptureStatus::NoInputDevice,
         "show_error|缺少依赖|未找到麦克风（录音输入设备），无法录音。请连接麦克风后重新启动程序。"},
        {AudioCaptureStatus::LibraryMissing, "show_error|缺少依赖|未安装音频录制库 PortAudio，无法录音。"},
        // Capture works; without a recognition client the press says so in the transcript.
        {AudioCaptureStatus::Available, "insert_message_to_display|system_display|请先配置百度语音API。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EngineHarness h;
        h.audio = c.probed;
        h.background = true;
        h.start();
        EXPECT_FALSE(h.app->availability().audio_capture) << "not claimed before the probe answers";
        // Drops the calls of the start, so that value(0) below is the first call after the press
        // began.
        h.view.clear_log();
        h.app->push_to_talk().on_start_recording();
        h.scheduler.run_posted();  // a box opens after the press
        EXPECT_EQ(h.view.calls.value(0), QString::fromUtf8(c.call));
        // The pool has not been run, so the answer was fetched by the press itself.
        EXPECT_TRUE(h.app->audio_probed());
        EXPECT_EQ(h.app->availability().audio_capture_status, c.probed);
        EXPECT_EQ(h.app->availability().audio_capture, c.probed == AudioCaptureStatus::Available);
    }
}

TEST(BackgroundStart, TheAudioProbeRunsOnlyOnceTheWindowHasBeenPainted) {
    const struct {
        const char* name;
        bool background;
        // The other expectations follow from this number: with 0 the paint leaves 1 - 0 = 1 job on
        // the pool, with 1 it leaves 1 - 1 = 0.
        int runs_before_paint;
    } cases[] = {
        {"background start", true, 0},
        {"start that probes in the constructor", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        write_fixture(h.home);
        h.audio = AudioCaptureStatus::Available;
        h.background = c.background;
        h.start();
        h.settle();
        h.scheduler.advance(1000);   // the start's timers fall due too
        // Empties the pool, so that pending() below counts the probe and no job left over from the
        // start.
        h.settle();
        EXPECT_TRUE(h.app->stores_loaded());
        EXPECT_EQ(h.probe_runs(), c.runs_before_paint);
        EXPECT_EQ(h.app->audio_probed(), c.runs_before_paint == 1);
        EXPECT_EQ(h.app->availability().audio_capture, c.runs_before_paint == 1);

        // Only the first report counts; the probe runs on the pool, not in the call.
        h.app->on_window_painted();
        h.app->on_window_painted();
        EXPECT_EQ(h.probe_runs(), c.runs_before_paint);
        EXPECT_EQ(h.pool.pending(), 1 - c.runs_before_paint);
        h.settle();
        h.app->on_window_painted();
        // The probe has answered by now, and a later paint must not queue it again.
        EXPECT_EQ(h.pool.pending(), 0);
        // One run in both cases, either in the constructor or on the pool after the paint.
        EXPECT_EQ(h.probe_runs(), 1);
        EXPECT_TRUE(h.app->audio_probed());
        EXPECT_EQ(h.app->availability().audio_capture_status, AudioCaptureStatus::Available);
        EXPECT_TRUE(h.app->availability().audio_capture);
        EXPECT_TRUE(h.app->push_to_talk().check_audio_dependencies());
    }
}

TEST(BackgroundStart, APressBeforeTheProbeHasRunProbesOnTheSpotAndOnlyOnce) {
    const struct {
        const char* name;
        bool painted;
    } cases[] = {
        {"before the window's first paint", false},
        {"after the paint, the probe still queued", true},
    };
    const QString no_device =
        QStringLiteral("show_error|缺少依赖|未找到麦克风（录音输入设备），无法录音。请连接麦克风后重新启动程序。");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        h.audio = AudioCaptureStatus::NoInputDevice;
        h.background = true;
        h.start();
        h.settle();   // the stores are applied; only the probe is left
        if (c.painted) h.app->on_window_painted();
        // The press has to be the first to need the answer; a probe that ran earlier would make
        // the count below meaningless.
        ASSERT_EQ(h.probe_runs(), 0);
        h.view.clear_log();

        h.app->push_to_talk().on_start_recording();
        // Neither the pool nor the scheduler has run since the press, so the probe ran inside the
        // call. In the second case its queued job is still waiting.
        EXPECT_EQ(h.probe_runs(), 1);
        EXPECT_TRUE(h.app->audio_probed());
        h.scheduler.run_posted();  // the box opens after the press
        EXPECT_EQ(h.view.calls, QStringList{no_device});

        // The paint, or the queued job and its posted result, probe nothing more.
        h.app->on_window_painted();
        // Runs the job queued by an earlier paint, if there is one. It finds the answer already
        // there and must leave the count at 1.
        h.settle();
        EXPECT_EQ(h.probe_runs(), 1);
        EXPECT_EQ(h.app->availability().audio_capture_status, AudioCaptureStatus::NoInputDevice);
        EXPECT_EQ(h.view.calls, QStringList{no_device});
        h.app->push_to_talk().on_start_recording();
        EXPECT_EQ(h.probe_runs(), 1);
        h.scheduler.run_posted();
        // The second press shows its box again, this time from the answer that was kept.
        EXPECT_EQ(h.view.calls, (QStringList{no_device, no_device}));
    }
}

// The way without any press: the paint queues the probe, the pool runs it, and the posted result
// alone makes push-to-talk's check pass.
TEST(BackgroundStart, TheProbesAnswerIsAppliedWhenItArrives) {
    EngineHarness h;
    h.audio = AudioCaptureStatus::Available;
    h.background = true;
    h.start();
    let_loads_finish(h);
    EXPECT_TRUE(h.app->audio_probed());
    EXPECT_TRUE(h.app->availability().audio_capture);
    EXPECT_TRUE(h.app->push_to_talk().check_audio_dependencies());
}

}  // namespace
}  // namespace tessomir::test
