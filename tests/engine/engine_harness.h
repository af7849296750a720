// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A CounselingApp on a temporary home with the recording view, the virtual clock, the inline
// worker pool and, when a key is set, the real chat client against a loopback fake server.
#include "core/json.h"
#include "engine/counseling_app.h"
#include "support/test_context.h"
#include "support/fake_chat_server.h"
#include "support/fake_view.h"
#include "support/inline_worker_pool.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"

#include "core/paths.h"

#include <QFile>
#include <atomic>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tessomir {

// The few engine states a test sets up directly, without the operations that lead there.
struct CounselingAppTestPeer {
    static std::vector<Json>& round_records(CounselingApp& app) { return app.current_session_messages_; }
    // `profile` must be a record of the store.
    static void make_current(CounselingApp& app, std::shared_ptr<ClientProfile> profile) {
        app.library().select_client(std::move(profile));
    }
};

}  // namespace tessomir

namespace tessomir::test {

class EngineHarness {
public:
    TempHome home;
    FakeView view;
    ManualScheduler scheduler;
    InlineWorkerPool pool;
    FakeChatServer server;
    std::unique_ptr<CounselingApp> app;
    std::vector<int> draws;   // scripted answers of the random source, consumed in order
    // Start as the program does: the stores as a job on the pool (which runs it only when
    // told), the audio probe as one once on_window_painted() is called, applied when their
    // posted results run or when an operation needs them.
    bool background = false;
    AudioCaptureStatus audio = AudioCaptureStatus::LibraryMissing;   // what the probe finds
    std::function<void()> on_stores_loaded;

    EngineHarness() {
        // The progress dialog's event loop: one job, then whatever results are posted.
        view.pump = [this] { return (pool.run_one() ? 1 : 0) + scheduler.run_posted(); };
    }

    // Writes the settings (with or without a chat key pointing at the fake server) and
    // starts the application.
    void start(bool with_key = true) {
        if (with_key) {
            write_chat_settings(home, server);
        } else {
            AppConfig(data_file(home.data_dir(), CONFIG_FILE), home.key_file()).save();
        }
        AppContext context = test_context(home);
        context.audio_probe = [status = audio, runs = probe_runs_] {
            ++*runs;
            return status;
        };
        context.load_in_background = background;
        context.on_stores_loaded = on_stores_loaded;
        context.random = [this](int low, int high) {
            if (draws.empty()) return low;
            const int v = draws.front();
            draws.erase(draws.begin());
            return std::clamp(v, low, high);
        };
        app = std::make_unique<CounselingApp>(view, scheduler, pool, std::move(context));
    }

    // Stores profiles before start().
    void add_profile(ClientProfile profile) {
        ClientRepository repo(data_file(home.data_dir(), CLIENTS_FILE));
        repo.add(std::make_shared<ClientProfile>(std::move(profile)));
    }

    // Runs jobs and posted results until nothing is left.
    void settle() {
        while (pool.run_all() + scheduler.run_posted() > 0) {
        }
    }

    void send(const QString& text, const QString& reply = QString()) {
        if (!reply.isNull()) server.reply_content(reply);
        view.input = text;
        app->send_message();
        settle();
    }

    // The daily log's records.
    std::vector<Json> log_records() const {
        QFile f(app->history().path());
        std::vector<Json> out;
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (!line.isEmpty()) out.push_back(parse_json(line));
        }
        return out;
    }

    QStringList roles() const {
        QStringList out;
        for (const auto& m : app->messages()) out << m.role;
        return out;
    }

    // How often the audio probe has run, on any thread.
    int probe_runs() const { return *probe_runs_; }

private:
    std::shared_ptr<std::atomic<int>> probe_runs_ = std::make_shared<std::atomic<int>>(0);
};

inline ClientProfile profile_named(const QString& name, const QString& gender = QStringLiteral("女性")) {
    ClientProfile p;
    p.name = name;
    p.gender = gender;
    p.age = 33;
    return p;
}

}  // namespace tessomir::test
