// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application context a test starts the engine with: the temporary home's directories, the
// real HTTP client (tests talk to loopback fakes only), no pause between attempts, no sound
// system, and the stores read in the constructor (a test of the background start turns
// load_in_background on again).
#include "core/app_config.h"
#include "core/paths.h"
#include "engine/counseling_app.h"
#include "services/http_client.h"
#include "support/fake_http_server.h"
#include "support/no_audio.h"
#include "support/temp_home.h"

namespace tessomir::test {

inline AppContext test_context(const TempHome& home) {
    AppContext context;
    context.data_dir = home.data_dir();
    context.home_dir = home.home();
    context.key_file = home.key_file();
    context.http = make_curl_http_client();
    context.sleeper = [](double) {};
    without_audio(context);
    context.load_in_background = false;
    return context;
}

// Writes the settings the engine starts with: a chat key whose service is `server`.
inline void write_chat_settings(const TempHome& home, const FakeHttpServer& server) {
    AppConfig config(data_file(home.data_dir(), CONFIG_FILE), home.key_file());
    config.deepseek_key = QStringLiteral("sk-test-secret");
    config.endpoints.deepseek = server.base_url();
    config.save();
}

}  // namespace tessomir::test
