// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/availability.h"

#include "core/logging.h"

namespace tessomir {

Availability probe_availability(const std::function<AudioCaptureStatus()>& audio_probe) {
    Availability a;
    a.speech_sdk = true;   // AipSpeech is our own client, part of every build
    a.audio_capture_status = audio_probe ? audio_probe() : AudioCaptureStatus::LibraryMissing;
    a.audio_capture = a.audio_capture_status == AudioCaptureStatus::Available;
    a.docx_writer = true;  // both document writers are part of every build
    a.pdf_writer = true;
    if (!a.speech_sdk) {
        qCWarning(lcEngine).noquote() << QStringLiteral("语音SDK加载失败，语音功能不可用: 未编译语音识别客户端");
    }
    return a;
}

}  // namespace tessomir
