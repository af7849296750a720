// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound system as playback and capture use it: a device that opens started streams, and
// the few calls made of a stream. Production is PortAudio; a test stands in for it, a sound
// server that never answers included. Any call may block for as long as the server does, so
// callers reach a device only through device_calls.h, which bounds every call.
#include "core/wav.h"

#include <memory>

namespace tessomir {

class AudioStream {
public:
    // Stops the stream at once (what is queued is dropped), closes it and releases the audio
    // system. May block.
    virtual ~AudioStream() = default;
    // Frames that can be written, or read, now without waiting; throws Error.
    virtual long write_available() = 0;
    virtual long read_available() = 0;
    // At most the available frames; throws Error. A late block (output underflow) and lost
    // input before a block (input overflow) are not failures.
    virtual void write(const char* data, long frames) = 0;
    virtual void read(char* data, long frames) = 0;
    // Seconds from a frame written to its sound; frames still this close to their sound when
    // the stream is stopped are not heard.
    virtual double output_latency() const = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Initialises the audio system and opens and starts a stream on the default device;
    // throws Error with the reason.
    virtual std::unique_ptr<AudioStream> open_output(const WavFormat& format) = 0;
    virtual std::unique_ptr<AudioStream> open_input(const WavFormat& format, long frames_per_block) = 0;
};

// PortAudio's default devices.
std::shared_ptr<AudioDevice> portaudio_device();

}  // namespace tessomir
