#pragma once
// The PortAudio functions capture and playback call, looked up in the system library on first
// use instead of linked: the program starts without loading PortAudio, ALSA and JACK. The table
// holds pointers only, so no symbol of ours shadows PortAudio's.
#include "core/function_table.h"

#include <QString>
#include <portaudio.h>

namespace tessomir {

struct PortAudioApi {
    PaError (*initialize)();
    PaError (*terminate)();
    const char* (*error_text)(PaError error);
    PaDeviceIndex (*default_input_device)();
    PaError (*open_default_stream)(PaStream** stream, int input_channels, int output_channels,
                                   PaSampleFormat format, double sample_rate,
                                   unsigned long frames_per_buffer, PaStreamCallback* callback,
                                   void* user_data);
    PaError (*start_stream)(PaStream* stream);
    PaError (*stop_stream)(PaStream* stream);
    PaError (*abort_stream)(PaStream* stream);
    PaError (*close_stream)(PaStream* stream);
    PaError (*read_stream)(PaStream* stream, void* buffer, unsigned long frames);
    PaError (*write_stream)(PaStream* stream, const void* buffer, unsigned long frames);
};

using PortAudioLibrary = FunctionTable<PortAudioApi>;

// Loads `file` (a path or a library name such as "libportaudio.so.2") and resolves every
// function. The library stays loaded for the life of the process.
PortAudioLibrary load_portaudio_library(const QString& file);

// The system's PortAudio, loaded once per process on the first call (thread-safe).
const PortAudioLibrary& system_portaudio_library();

}  // namespace tessomir
