// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The end-to-end tests' set-up: the program as main() assembles it (real scheduler, real worker
// pool), in a temporary home, with its chat endpoint on a loopback fake server and no sound
// system, plus waiting on the real event loop.
#include "support/fake_chat_server.h"
#include "support/no_audio.h"
#include "support/temp_home.h"
#include "ui/application.h"
#include "ui/main_window.h"

#include <QTest>

#include <functional>
#include <memory>

namespace tessomir::test {

// Runs the event loop until the condition holds or the time is up.
inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 15000) {
    return QTest::qWaitFor(condition, timeout_ms);
}

// A settings line with a chat key and the chat endpoint at `endpoint`.
inline QByteArray settings_for(const QString& endpoint) {
    return QByteArray(R"({"deepseek_key": "sk-e2e-test", "baidu_app_id": "", "baidu_api_key": "", )"
                      R"("baidu_secret_key": "", "font_preset": "中", "pane_sashes": {}, )"
                      R"("endpoints": {"deepseek": ")") +
           endpoint.toUtf8() + R"("}})";
}

// The assembled program, started and shown. The server's replies can be scripted before or
// after the start: nothing is sent until the user acts.
class E2eProgram {
public:
    E2eProgram() {
        home.write(QStringLiteral("counseling_config.json"), settings_for(server.base_url()));
        AppContext context = ui::default_app_context();
        context.data_dir = home.data_dir();
        context.home_dir = home.home();
        context.key_file = home.key_file();
        context.sleeper = [](double) {};  // the chat client's pause between attempts
        without_audio(context);
        program = std::make_unique<ui::AssembledApplication>(std::move(context), make_qt_scheduler(),
                                                            make_thread_pool(3));
        program->window().show();
    }

    ui::MainWindow& window() { return program->window(); }
    CounselingApp& app() { return program->app(); }

    TempHome home;
    FakeChatServer server;
    std::unique_ptr<ui::AssembledApplication> program;
};

}  // namespace tessomir::test
