// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a test's application away from the host's sound system: no input device is found, and
// a capture started anyway fails to open, as on a machine without a microphone.
#include "core/error.h"
#include "engine/counseling_app.h"
#include "services/audio_capture.h"

#include <memory>

namespace tessomir::test {

inline void without_audio(AppContext& context) {
    context.audio_probe = [] { return AudioCaptureStatus::NoInputDevice; };
    context.audio_source = []() -> std::unique_ptr<AudioSource> {
        throw Error(QStringLiteral("no audio device in tests"));
    };
}

}  // namespace tessomir::test
