#pragma once
// The application context a test starts the engine with: the temporary home's directories, the
// real HTTP client (tests talk to loopback fakes only), no pause between attempts, no sound
// system, and the stores read in the constructor (a test of the background start turns
// load_in_background on again).
#include "engine/counseling_app.h"
#include "services/http_client.h"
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

}  // namespace tessomir::test
