// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound system that a test drives, for playback and capture on an AudioDevice:
// - an output stream holds up to `capacity` frames and plays `frames_per_look` of them each
//   time the caller asks how much room there is (the caller's pauses are where time passes);
//   a frame is heard `latency` frames after it left the buffer, so what is within the latency
//   when the stream is closed is never heard, nor is what the buffer still holds; and the
//   server mixes a new stream in only from `latency` frames on, so its first frames are lost;
// - an input stream has `frames_per_look` more frames ready each time it is asked;
// - opening and closing can be frozen, and the room to write or the input withheld, like a
//   stopped sound server; frozen calls wait until the test thaws them.
// Its clock moves only when the caller pauses, by `step` seconds (0: time stands still), and
// only while the server does not answer (a frozen call, or a look that found nothing), so a
// call that does answer is never given up on however the threads are scheduled.
#include "services/audio_device.h"
#include "services/device_calls.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tessomir::test {

struct FakeSoundServer {
    // The script.
    long capacity = 4096;
    long latency = 640;
    long frames_per_look = 512;
    double stream_latency_seconds = 0.04;  // what the stream reports as its output latency
    bool freeze_open = false;
    bool freeze_close = false;
    bool withhold = false;   // no room to write, no input to read
    QString open_error;

    // What happened (under `mutex`).
    QByteArray written;      // every frame written, in order
    long played = 0;         // frames that left the output buffer
    long heard_at_close = -1;  // frames from the stream's start up to the last one heard
    int opened = 0;
    int closed = 0;
    int frozen_now = 0;      // calls waiting in a frozen open or close
    bool last_look_empty = false;  // the last look at a stream found no room or no input
    long reads = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;

    // Lets the frozen calls return.
    void thaw();
    // Waits until `n` streams have been closed.
    void wait_closed(int n);
    // Waits until a call is frozen.
    void wait_frozen();
    // Whether the server keeps the caller waiting: a call is frozen or nothing was there.
    bool unanswered() const;
    // A call that waits, counted in frozen_now, for as long as `frozen` holds.
    void wait_while(std::unique_lock<std::mutex>& lock, const bool& frozen);
};

std::shared_ptr<AudioDevice> fake_audio_device(std::shared_ptr<FakeSoundServer> server);

class ManualDeviceClock final : public DeviceClock {
public:
    ManualDeviceClock(double step, std::shared_ptr<FakeSoundServer> server)
        : step_(step), server_(std::move(server)) {}
    double now_seconds() override { return now_.load(); }
    void pause() override;
    int pauses() const { return pauses_.load(); }

private:
    double step_;
    std::shared_ptr<FakeSoundServer> server_;
    std::atomic<double> now_{0};
    std::atomic<int> pauses_{0};
};

}  // namespace tessomir::test
