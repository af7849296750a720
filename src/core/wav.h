// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RIFF WAVE (PCM) files held in memory: the push-to-talk recording is built with make_wav;
// the player reads synthesised files with parse_wav.
#include <QByteArray>

namespace tessomir {

struct WavFormat {
    int channels = 1;
    int sample_rate = 16000;
    int sample_width = 2;  // bytes per sample
    bool operator==(const WavFormat&) const = default;
};

// A 44-byte canonical header followed by the samples.
QByteArray make_wav(const QByteArray& pcm, WavFormat format = {});

struct WavData {
    WavFormat format;
    QByteArray pcm;  // the "data" chunk
};

// Reads an uncompressed PCM file (format tag 1, or the extensible form with PCM samples);
// throws Error naming what is wrong. A data chunk cut short is read as far as it goes.
WavData parse_wav(const QByteArray& bytes);

}  // namespace tessomir
