/*
 * Checks the playback code without needing a sound device. stream_pcm is driven with a sink that
 * counts what it receives and can be told to fail, so the tests see how the data is cut into
 * writes and whether the sink was finished or aborted. PortAudioPlayer is only given files it must
 * refuse.
 */
#include "services/audio_player.h"
#include "services/audio_player_portaudio.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/wav.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

TEST(SoundPlayerCommand, IsThePowerShellSoundPlayerLine) {
    EXPECT_EQ(sound_player_command(QStringLiteral("C:\\Temp\\tmp1.wav")),
              QStringLiteral("$player = New-Object System.Media.SoundPlayer \"C:\\Temp\\tmp1.wav\"; $player.PlaySync();"));
}

class RecordingSink : public PcmSink {
public:
    void write(const char*, long frames) override {
        // `writes` counts the completed writes, so a value of 1 lets the first through and throws
        // on the second; -1 turns failure off.
        if (fail_at_write >= 0 && writes == fail_at_write) throw Error(QStringLiteral("device lost"));
        ++writes;
        frames_written += frames;
    }
    void finish() override { finished = true; }
    void abort() override { aborted = true; }

    int fail_at_write = -1;
    int writes = 0;
    long frames_written = 0;
    bool finished = false;
    bool aborted = false;
};

TEST(StreamPcm, PlaysEveryWholeFrameToTheEnd) {
    RecordingSink sink;
    // 5001 bytes at 2 bytes a frame make 2500 whole frames; the last byte must not reach the sink.
    const QByteArray pcm(2 * 2500 + 1, '\0');  // 2500 frames of 16-bit mono and a stray byte
    const PlayOutcome outcome = stream_pcm(sink, pcm, 2, [] { return false; });
    EXPECT_EQ(outcome.kind, PlayOutcome::Played);
    EXPECT_EQ(sink.frames_written, 2500);
    EXPECT_EQ(sink.writes, 3);  // 1024 + 1024 + 452
    EXPECT_TRUE(sink.finished);
    EXPECT_FALSE(sink.aborted);
}

TEST(StreamPcm, IsEndedOnceTheDeadlinePasses) {
    RecordingSink sink;
    int checks = 0;
    // The check answers false, false, then true, so two writes pass before the third is stopped. A
    // timeout aborts the sink instead of finishing it.
    const PlayOutcome outcome = stream_pcm(sink, QByteArray(2 * 10240, '\0'), 2, [&] { return ++checks > 2; });
    EXPECT_EQ(outcome.kind, PlayOutcome::TimedOut);
    EXPECT_EQ(sink.writes, 2);
    EXPECT_TRUE(sink.aborted);
    EXPECT_FALSE(sink.finished);
}

TEST(StreamPcm, AWriteFailureIsReported) {
    RecordingSink sink;
    // The exception from the second write must not escape stream_pcm; its text becomes the
    // outcome's error.
    sink.fail_at_write = 1;
    const PlayOutcome outcome = stream_pcm(sink, QByteArray(4 * 4096, '\0'), 4, [] { return false; });
    EXPECT_EQ(outcome.kind, PlayOutcome::Failed);
    EXPECT_EQ(outcome.error, QStringLiteral("device lost"));
    EXPECT_TRUE(sink.aborted);
}

TEST(PortAudioPlayer, FileThatIsNotPlayableFails) {
    QTemporaryDir dir;
    const QString not_wav = dir.filePath(QStringLiteral("reply.wav"));
    // An error reply saved under a .wav name: the content decides, not the suffix.
    write_file_atomic(not_wav, R"({"err_no":502})");
    PortAudioPlayer player;
    for (const QString& path : {not_wav, dir.filePath(QStringLiteral("missing.wav"))}) {
        const PlayOutcome outcome = player.play(path, 30);
        EXPECT_EQ(outcome.kind, PlayOutcome::Failed) << path.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty());
    }
}

}  // namespace
}  // namespace tessomir
