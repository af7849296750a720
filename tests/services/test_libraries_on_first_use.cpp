// libcurl and PortAudio are looked up when first used: the system's libraries resolve every
// function the clients call, and a library that is missing, or is not the one expected, gives
// the failure a user already knows (a network error text, "no audio"), never a crash.
#include "services/audio_player_portaudio.h"
#include "services/curl_library.h"
#include "services/http_client.h"
#include "services/network_error_text.h"
#include "services/portaudio_library.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

struct BadLibrary {
    const char* file;
    const char* reason;   // a piece of the loader's text
};

// A file that is not there, and a real library that is not the one asked for (the C maths
// library has none of the functions: the first one looked up is named).
const BadLibrary kCurlBad[] = {
    {"/nonexistent/libcurl.so.4", "libcurl.so.4"},
    {"libm.so.6", "no function curl_global_init"},
};
const BadLibrary kPortAudioBad[] = {
    {"/nonexistent/libportaudio.so.2", "libportaudio.so.2"},
    {"libm.so.6", "no function Pa_Initialize"},
};

TEST(LibrariesOnFirstUse, TheSystemLibrariesResolveEveryFunction) {
    const CurlLibrary& curl = system_curl_library();
    ASSERT_TRUE(curl.api) << curl.error.toStdString();
    EXPECT_NE(curl.api->easy_setopt, nullptr);
    EXPECT_STREQ(curl.api->easy_strerror(CURLE_OPERATION_TIMEDOUT), "Timeout was reached");
    const PortAudioLibrary& pa = system_portaudio_library();
    ASSERT_TRUE(pa.api) << pa.error.toStdString();
    EXPECT_STREQ(pa.api->error_text(paNoError), "Success");
    // Loaded once: every caller shares the one table.
    EXPECT_EQ(&system_curl_library(), &curl);
    EXPECT_EQ(&system_portaudio_library(), &pa);
}

TEST(LibrariesOnFirstUse, AMissingCurlFailsEveryPostAsANetworkError) {
    for (const auto& bad : kCurlBad) {
        const CurlLibrary library = load_curl_library(QString::fromUtf8(bad.file));
        EXPECT_FALSE(library.api) << bad.file;
        EXPECT_TRUE(library.error.contains(QString::fromUtf8(bad.reason))) << library.error.toStdString();

        auto http = make_curl_http_client_from(QString::fromUtf8(bad.file));
        HttpRequest request;
        request.url = QStringLiteral("http://127.0.0.1:9/v1/chat/completions");
        for (int attempt = 0; attempt < 2; ++attempt) {   // the second post fails the same way
            try {
                http->post(request);
                ADD_FAILURE() << "posted without libcurl: " << bad.file;
            } catch (const HttpError& e) {
                const QString text = e.text();
                EXPECT_TRUE(text.contains(QString::fromUtf8(bad.reason))) << text.toStdString();
                EXPECT_EQ(network_error_text(text),
                          QStringLiteral("无法加载网络组件，请检查程序的安装（%1）").arg(text));
            }
        }
    }
}

TEST(LibrariesOnFirstUse, AMissingPortAudioMeansNoAudio) {
    for (const auto& bad : kPortAudioBad) {
        const PortAudioLibrary library = load_portaudio_library(QString::fromUtf8(bad.file));
        EXPECT_FALSE(library.api) << bad.file;
        EXPECT_EQ(probe_audio_capture_on(library), AudioCaptureStatus::LibraryMissing) << bad.file;
        const PortAudioSession session(library);
        EXPECT_FALSE(session.ok());
        EXPECT_TRUE(session.error().contains(QString::fromUtf8(bad.reason))) << session.error().toStdString();
    }
}

TEST(LibrariesOnFirstUse, TheProbeOnTheSystemLibraryAgreesWithTheDefaultProbe) {
    EXPECT_EQ(probe_audio_capture_on(system_portaudio_library()), probe_audio_capture());
    EXPECT_NE(probe_audio_capture(), AudioCaptureStatus::LibraryMissing);
}

}  // namespace
}  // namespace tessomir
