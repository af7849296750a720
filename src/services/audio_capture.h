// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Microphone capture for push-to-talk: signed 16-bit samples, 1 channel, 16000 Hz, read in
// blocks of 1024 frames. Production is PortAudio; tests pass a fake source.
#include <QByteArray>
#include <functional>
#include <memory>

namespace tessomir {

class AudioSource {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kChannels = 1;
    static constexpr int kSampleWidth = 2;
    static constexpr int kFramesPerBlock = 1024;

    // How long a capture waits on the sound system: for the stream to open, for the next block.
    static constexpr double kDeviceTimeoutSeconds = 10;

    // True once the caller no longer waits (the recording was released, or the program ends).
    using Stop = std::function<bool()>;

    virtual ~AudioSource() = default;
    // Opens the audio system and the input stream; throws Error with the reason. False when
    // `stop` came first: nothing is open then.
    virtual bool open(const Stop& stop) = 0;
    // One block of kFramesPerBlock frames; throws Error when the read fails. An input
    // overflow is not a failure. Empty when `stop` came first.
    virtual QByteArray read_block(const Stop& stop) = 0;
    // Stops and closes the stream and releases the audio system; never throws.
    virtual void close() = 0;
};

using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>()>;

std::unique_ptr<AudioSource> make_portaudio_source();

// Whether push-to-talk can record, and if not, what is missing.
enum class AudioCaptureStatus {
    Available,
    LibraryMissing,   // the audio-capture library (PortAudio) does not start
    NoInputDevice,    // the library works, but there is no microphone
};

// Probes PortAudio: it initialises, and it has a default input device. Silent on stderr.
AudioCaptureStatus probe_audio_capture();

}  // namespace tessomir
