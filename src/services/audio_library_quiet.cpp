// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/audio_library_quiet.h"

#include "core/logging.h"

#include <QString>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace tessomir {
namespace {

#ifdef Q_OS_LINUX

// The libraries come in with PortAudio; they are looked up, never loaded or linked by us.
void* loaded_library(const char* name) { return dlopen(name, RTLD_LAZY | RTLD_NOLOAD); }

// A missing library and a missing function both give nullptr, so callers have a single case to
// test. Fn must match the library's real signature, since the cast checks nothing.
template <typename Fn>
Fn symbol(void* library, const char* name) {
    return library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
}

// snd_lib_error_handler_t: (file, line, function, err, fmt, ...).
void alsa_error(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    // Longer messages are cut to 511 characters plus the terminating zero.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // All five strings go into one arg() call, so a "%1" inside ALSA's own text is not substituted
    // again.
    qCDebug(lcSpeech).noquote() << QStringLiteral("ALSA %1:%2 (%3) %4 [%5]")
                                       .arg(QString::fromUtf8(file), QString::number(line),
                                            QString::fromUtf8(function), QString::fromUtf8(text),
                                            QString::number(err));
}

void jack_message(const char* text) {
    qCDebug(lcSpeech).noquote() << QStringLiteral("JACK ") + QString::fromUtf8(text);
}

void install() {
    using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetAlsaHandler = int (*)(AlsaHandler);
    if (auto set = symbol<SetAlsaHandler>(loaded_library("libasound.so.2"), "snd_lib_error_set_handler")) {
        set(alsa_error);
    }
    using JackHandler = void (*)(const char*);
    using SetJackHandler = void (*)(JackHandler);
    void* jack = loaded_library("libjack.so.0");
    // Errors and information share one handler; each setter is looked up separately, so one that
    // is absent does not stop the other.
    if (auto set = symbol<SetJackHandler>(jack, "jack_set_error_function")) set(jack_message);
    if (auto set = symbol<SetJackHandler>(jack, "jack_set_info_function")) set(jack_message);
}

#else

void install() {}

#endif

}  // namespace

void quiet_audio_libraries() {
    static std::once_flag once;
    // Threads arriving during the first call wait until install has finished, so no
    // PortAudioSession reaches Pa_Initialize before the handlers are set.
    std::call_once(once, install);
}

}  // namespace tessomir
