// SPDX-License-Identifier: GPL-3.0-or-later
// The audio probe at start leaves standard error to the program: the chatter of ALSA and JACK
// (dozens of lines on a machine without sound) goes to the debug log, which is off.
#include "services/audio_capture.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Everything written to file descriptor 2 while `body` runs.
template <typename Body>
QByteArray captured_stderr(Body body) {
    QTemporaryFile sink;
    EXPECT_TRUE(sink.open());
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(sink.handle(), 2);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    QFile read_back(sink.fileName());
    EXPECT_TRUE(read_back.open(QIODevice::ReadOnly));
    return read_back.readAll();
}

TEST(AudioCaptureProbe, WritesNothingToStandardError) {
    tessomir::AudioCaptureStatus first{}, second{};
    const QByteArray chatter = captured_stderr([&] {
        first = tessomir::probe_audio_capture();
        second = tessomir::probe_audio_capture();   // every Pa_Initialize scans the devices again
    });
    EXPECT_EQ(chatter, QByteArray()) << chatter.toStdString();
    EXPECT_EQ(first, second);
}

// The suites run PortAudio on an ALSA configuration of their own with one null device, so the
// probe finds a microphone on every machine, with or without a sound card or server.
TEST(AudioCaptureProbe, FindsTheTestConfigurationsNullDevice) {
    EXPECT_EQ(tessomir::probe_audio_capture(), tessomir::AudioCaptureStatus::Available);
}

}  // namespace
