// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_audio_device.h"

#include "core/error.h"

#include <algorithm>
#include <thread>

namespace tessomir::test {
namespace {

// Plays the part of a sound device whose state lives in a shared FakeSoundServer, guarded by its
// mutex. Streams record what is written, make up what is read, and move playback or capture
// forward only when asked how much is available, so progress depends on calls and not on real
// time. A test can freeze opening or closing, wait until a thread is held there, and thaw it.
// ManualDeviceClock advances only while the server is holding something back.
class FakeStream final : public AudioStream {
public:
    FakeStream(std::shared_ptr<FakeSoundServer> server, int frame_bytes)
        : server_(std::move(server)), frame_bytes_(frame_bytes) {}
    // Blocks while closing is frozen. What was heard is the played frames less the latency, and
    // never negative: 500 played with a latency of 200 gives 300, while 100 played gives 0.
    ~FakeStream() override {
        std::unique_lock lock(server_->mutex);
        server_->wait_while(lock, server_->freeze_close);
        server_->heard_at_close = std::max(0L, server_->played - server_->latency);
        ++server_->closed;
        server_->changed.notify_all();
    }

    // The look itself plays up to frames_per_look queued frames. With a capacity of 100, 30 frames
    // queued and 10 per look, 20 stay queued and the result is 80.
    long write_available() override {
        std::lock_guard lock(server_->mutex);
        server_->last_look_empty = server_->withhold;
        if (server_->withhold) return 0;
        const long queued = long(server_->written.size() / frame_bytes_) - server_->played;
        server_->played += std::min(queued, server_->frames_per_look);
        return server_->capacity - (long(server_->written.size() / frame_bytes_) - server_->played);
    }
    long read_available() override {
        std::lock_guard lock(server_->mutex);
        server_->last_look_empty = server_->withhold;
        if (server_->withhold) return 0;
        ready_ += server_->frames_per_look;
        return ready_;
    }
    void write(const char* data, long frames) override {
        std::lock_guard lock(server_->mutex);
        const long queued = long(server_->written.size() / frame_bytes_) - server_->played;
        // Uses the same room calculation as write_available but plays nothing, so a caller that
        // writes more than it was offered gets an error.
        if (frames > server_->capacity - queued) throw Error(QStringLiteral("wrote more than there was room for"));
        server_->written.append(data, qsizetype(frames) * frame_bytes_);
    }
    void read(char* data, long frames) override {
        std::lock_guard lock(server_->mutex);
        if (frames > ready_) throw Error(QStringLiteral("read more than was ready"));
        ready_ -= frames;
        // One read is filled with a single letter and the next read gets the next letter,
        // returning to 'a' after 26, so a test can tell the blocks apart.
        std::fill(data, data + frames * frame_bytes_, char('a' + server_->reads++ % 26));
    }
    double output_latency() const override { return server_->stream_latency_seconds; }

private:
    std::shared_ptr<FakeSoundServer> server_;
    int frame_bytes_;
    long ready_ = 0;
};

class FakeDevice final : public AudioDevice {
public:
    explicit FakeDevice(std::shared_ptr<FakeSoundServer> server) : server_(std::move(server)) {}
    std::unique_ptr<AudioStream> open_output(const WavFormat& format) override { return open(format); }
    std::unique_ptr<AudioStream> open_input(const WavFormat& format, long) override { return open(format); }

private:
    std::unique_ptr<AudioStream> open(const WavFormat& format) {
        std::unique_lock lock(server_->mutex);
        // Waits before looking at open_error, so an error set during the freeze still takes effect
        // after the thaw.
        server_->wait_while(lock, server_->freeze_open);
        if (!server_->open_error.isEmpty()) throw Error(server_->open_error);
        ++server_->opened;
        return std::make_unique<FakeStream>(server_, format.channels * format.sample_width);
    }
    std::shared_ptr<FakeSoundServer> server_;
};

}  // namespace

// The caller must hold the server's mutex; the wait releases it so that thaw can get in. The flag
// is passed by reference because it has to be read again after each wake-up.
void FakeSoundServer::wait_while(std::unique_lock<std::mutex>& lock, const bool& frozen) {
    if (!frozen) return;
    ++frozen_now;
    changed.notify_all();
    changed.wait(lock, [&] { return !frozen; });
    --frozen_now;
}

void FakeSoundServer::thaw() {
    std::lock_guard lock(mutex);
    freeze_open = false;
    freeze_close = false;
    changed.notify_all();
}

// Counts closes since the server was made, so a second stream needs n = 2.
void FakeSoundServer::wait_closed(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return closed >= n; });
}

void FakeSoundServer::wait_frozen() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return frozen_now > 0; });
}

std::shared_ptr<AudioDevice> fake_audio_device(std::shared_ptr<FakeSoundServer> server) {
    return std::make_shared<FakeDevice>(std::move(server));
}

bool FakeSoundServer::unanswered() const {
    std::lock_guard lock(mutex);
    return frozen_now > 0 || last_look_empty;
}

// Must be called without the server's mutex, which unanswered locks. A failed exchange reloads t,
// so the step is added to the latest time and no concurrent change is lost.
void ManualDeviceClock::pause() {
    ++pauses_;
    if (server_->unanswered()) {
        double t = now_.load();
        while (!now_.compare_exchange_weak(t, t + step_)) {
        }
    }
    std::this_thread::yield();
}

}  // namespace tessomir::test
