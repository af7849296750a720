#include "services/portaudio_library.h"

#include <QLibrary>

namespace tessomir {
namespace {

#ifndef TESSOMIR_PORTAUDIO_LIBRARY
#define TESSOMIR_PORTAUDIO_LIBRARY "libportaudio.so.2"
#endif

template <typename Fn>
void resolve(QLibrary& library, const char* name, Fn& target, QString& missing) {
    target = reinterpret_cast<Fn>(library.resolve(name));
    if (!target && missing.isEmpty()) missing = QString::fromLatin1(name);
}

}  // namespace

PortAudioLibrary load_portaudio_library(const QString& file) {
    PortAudioLibrary result;
    QLibrary library(file);
    if (!library.load()) {
        result.error = library.errorString();
        return result;
    }
    PortAudioApi api{};
    QString missing;
    resolve(library, "Pa_Initialize", api.initialize, missing);
    resolve(library, "Pa_Terminate", api.terminate, missing);
    resolve(library, "Pa_GetErrorText", api.error_text, missing);
    resolve(library, "Pa_GetDefaultInputDevice", api.default_input_device, missing);
    resolve(library, "Pa_OpenDefaultStream", api.open_default_stream, missing);
    resolve(library, "Pa_StartStream", api.start_stream, missing);
    resolve(library, "Pa_StopStream", api.stop_stream, missing);
    resolve(library, "Pa_AbortStream", api.abort_stream, missing);
    resolve(library, "Pa_CloseStream", api.close_stream, missing);
    resolve(library, "Pa_ReadStream", api.read_stream, missing);
    resolve(library, "Pa_WriteStream", api.write_stream, missing);
    if (!missing.isEmpty()) {
        result.error = QStringLiteral("%1: no function %2").arg(file, missing);
        return result;
    }
    result.api = api;
    return result;
}

const PortAudioLibrary& system_portaudio_library() {
    static const PortAudioLibrary library = load_portaudio_library(QStringLiteral(TESSOMIR_PORTAUDIO_LIBRARY));
    return library;
}

}  // namespace tessomir
