/*
 * Resolves PortAudio's C functions by name into a table of pointers; Pa_Initialize is looked up
 * but not called here, so whoever uses the table has to call it before opening a stream.
 */
#include "services/portaudio_library.h"

#ifndef TESSOMIR_PORTAUDIO_LIBRARY
// Used only when the build does not define a name.
#define TESSOMIR_PORTAUDIO_LIBRARY "libportaudio.so.2"
#endif

namespace tessomir {

PortAudioLibrary load_portaudio_library(const QString& file) {
    return load_function_table<PortAudioApi>(file, [](PortAudioApi& api, auto&& resolve) {
        resolve("Pa_Initialize", api.initialize);
        resolve("Pa_Terminate", api.terminate);
        resolve("Pa_GetErrorText", api.error_text);
        resolve("Pa_GetDefaultInputDevice", api.default_input_device);
        resolve("Pa_OpenDefaultStream", api.open_default_stream);
        resolve("Pa_StartStream", api.start_stream);
        resolve("Pa_StopStream", api.stop_stream);
        resolve("Pa_AbortStream", api.abort_stream);
        resolve("Pa_CloseStream", api.close_stream);
        resolve("Pa_ReadStream", api.read_stream);
        resolve("Pa_WriteStream", api.write_stream);
    });
}

const PortAudioLibrary& system_portaudio_library() {
    // The result is kept even when loading failed, so later calls do not try again.
    static const PortAudioLibrary library = load_portaudio_library(QStringLiteral(TESSOMIR_PORTAUDIO_LIBRARY));
    return library;
}

}  // namespace tessomir
