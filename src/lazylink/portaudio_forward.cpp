// PortAudio's entry points that capture and playback use, forwarding to libportaudio.so.2
// opened at the first recording or playback.
#include "lazylink/lazy_library.h"

#include <portaudio.h>

namespace {
constexpr const char* kPortAudio = "libportaudio.so.2";
using tessomir::lazylink::lazy_function;
}  // namespace

extern "C" {

PaError Pa_Initialize(void) {
    static auto* f = lazy_function<PaError()>(kPortAudio, "Pa_Initialize");
    // paNotInitialized is one of PortAudio's own error codes and differs from paNoError, so a
    // caller's ordinary error check catches a missing library.
    return f ? f() : paNotInitialized;
}

PaError Pa_Terminate(void) {
    static auto* f = lazy_function<PaError()>(kPortAudio, "Pa_Terminate");
    return f ? f() : paNotInitialized;
}

const char* Pa_GetErrorText(PaError code) {
    static auto* f = lazy_function<const char*(PaError)>(kPortAudio, "Pa_GetErrorText");
    // The fallback codes in this file still need a text when the library is not there to supply
    // one.
    return f ? f(code) : "PortAudio is not available";
}

PaDeviceIndex Pa_GetDefaultInputDevice(void) {
    static auto* f = lazy_function<PaDeviceIndex()>(kPortAudio, "Pa_GetDefaultInputDevice");
    // PortAudio itself gives paNoDevice when there is no default input, so a missing library looks
    // like a missing microphone here.
    return f ? f() : paNoDevice;
}

PaError Pa_OpenDefaultStream(PaStream** stream, int inputs, int outputs, PaSampleFormat format,
                             double rate, unsigned long frames, PaStreamCallback* callback, void* data) {
    static auto* f = lazy_function<PaError(PaStream**, int, int, PaSampleFormat, double, unsigned long,
                                           PaStreamCallback*, void*)>(kPortAudio, "Pa_OpenDefaultStream");
    // On the fallback path *stream is not written, so the caller's pointer keeps its old value.
    return f ? f(stream, inputs, outputs, format, rate, frames, callback, data) : paNotInitialized;
}

// Defines one forwarder for a function that takes just the stream and returns PaError. #name turns
// the same token into the symbol to look up, and each expansion has its own static pointer.
#define TESSOMIR_FORWARD_STREAM(name)                                                   \
    PaError name(PaStream* stream) {                                                    \
        static auto* f = lazy_function<PaError(PaStream*)>(kPortAudio, #name);          \
        return f ? f(stream) : paNotInitialized;                                        \
    }
TESSOMIR_FORWARD_STREAM(Pa_StartStream)
TESSOMIR_FORWARD_STREAM(Pa_StopStream)
TESSOMIR_FORWARD_STREAM(Pa_AbortStream)
TESSOMIR_FORWARD_STREAM(Pa_CloseStream)
#undef TESSOMIR_FORWARD_STREAM

PaError Pa_ReadStream(PaStream* stream, void* buffer, unsigned long frames) {
    static auto* f = lazy_function<PaError(PaStream*, void*, unsigned long)>(kPortAudio, "Pa_ReadStream");
    // The buffer size is not checked: 1024 frames of one 16-bit channel need 1024 * 2 = 2048
    // bytes.
    return f ? f(stream, buffer, frames) : paNotInitialized;
}

PaError Pa_WriteStream(PaStream* stream, const void* buffer, unsigned long frames) {
    static auto* f = lazy_function<PaError(PaStream*, const void*, unsigned long)>(kPortAudio, "Pa_WriteStream");
    // As for reading, the count is in frames, not in bytes.
    return f ? f(stream, buffer, frames) : paNotInitialized;
}

}  // extern "C"
