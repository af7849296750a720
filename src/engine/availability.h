// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The optional facilities, probed once at start.
#include "services/audio_capture.h"

#include <functional>

namespace tessomir {

struct Availability {
    bool speech_sdk = false;      // our own speech-recognition client (always compiled in)
    bool audio_capture = false;   // PortAudio initialises and has an input device
    AudioCaptureStatus audio_capture_status = AudioCaptureStatus::LibraryMissing;   // and why not
    bool docx_writer = false;     // the Word document writer
    bool pdf_writer = false;      // the PDF writer
};

// Logs the warning when the speech SDK is unavailable; the other probes are silent.
Availability probe_availability(const std::function<AudioCaptureStatus()>& audio_probe);

}  // namespace tessomir
