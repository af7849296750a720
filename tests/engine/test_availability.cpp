// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up probe tells "no audio library" from "no microphone", so push-to-talk can say which.
#include "engine/availability.h"

#include <gtest/gtest.h>

using tessomir::AudioCaptureStatus;
using tessomir::probe_availability;

// Feeds the probe three statuses and checks that the plain flag is true for Available alone, while
// the status keeps the reason that the flag loses. An empty probe function is not called but
// counts as a missing library, and speech_sdk is true whatever the probe found.
TEST(Availability, AudioCaptureKeepsWhyItIsMissing) {
    const struct {
        AudioCaptureStatus probed;
        bool usable;
    } cases[] = {
        {AudioCaptureStatus::Available, true},
        {AudioCaptureStatus::LibraryMissing, false},
        {AudioCaptureStatus::NoInputDevice, false},
    };
    for (const auto& c : cases) {
        const auto a = probe_availability([&] { return c.probed; });
        EXPECT_EQ(a.audio_capture, c.usable);
        EXPECT_EQ(a.audio_capture_status, c.probed);
        EXPECT_TRUE(a.speech_sdk);
    }
    const auto none = probe_availability({});
    EXPECT_FALSE(none.audio_capture);
    EXPECT_EQ(none.audio_capture_status, AudioCaptureStatus::LibraryMissing);
}
