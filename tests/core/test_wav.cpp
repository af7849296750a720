// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/wav.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// fromHex skips characters that are not hex digits, so a sample may be written in groups. Two
// digits make one byte.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

TEST(Wav, HeaderOfTheRecordingFormatIsExact) {
    const QByteArray pcm = hex("0100ffff0080");  // three 16-bit samples
    const QByteArray wav = make_wav(pcm);
    // The numbers are little-endian: "2a000000" is 0x2a = 42, the 36 header bytes after the size
    // field plus 6 of samples. The byte rate is 16000 × 1 channel × 2 bytes = 32000, or 0x7d00.
    const QByteArray expected_header = hex(
        "52494646"  // "RIFF"
        "2a000000"  // 36 + 6
        "57415645"  // "WAVE"
        "666d7420"  // "fmt "
        "10000000"  // chunk size 16
        "0100"      // PCM
        "0100"      // mono
        "803e0000"  // 16000 Hz
        "007d0000"  // 32000 bytes per second
        "0200"      // block align
        "1000"      // 16 bits
        "64617461"  // "data"
        "06000000");
    ASSERT_EQ(wav.size(), 44 + pcm.size());
    EXPECT_EQ(wav.left(44).toHex(), expected_header.toHex());
    EXPECT_EQ(wav.mid(44), pcm);
}

TEST(Wav, ParseReadsBackWhatWasWritten) {
    const QByteArray pcm(4096, '\x11');
    // Unlike the mono 16000 Hz that make_wav writes by default, so a parser that ignored the
    // header would fail here.
    const WavFormat stereo{2, 44100, 2};
    const WavData back = parse_wav(make_wav(pcm, stereo));
    EXPECT_EQ(back.format, stereo);
    EXPECT_EQ(back.pcm, pcm);
}

TEST(Wav, ParseSkipsUnknownChunksIncludingOddPadding) {
    QByteArray wav = make_wav(hex("01020304"));
    // Insert a "LIST" chunk of odd size (3 bytes + 1 pad byte) between fmt and data.
    wav.insert(36, hex("4c495354" "03000000" "616263" "00"));
    // The inserted chunk takes 4 + 4 + 3 + 1 = 12 bytes, so "data" starts at 48; without counting
    // the pad byte the parser would look at 47. The RIFF size still has its old value, so the
    // parse may not insist on it.
    const WavData back = parse_wav(wav);
    EXPECT_EQ(back.pcm, hex("01020304"));
}

TEST(Wav, ParseRejectsWhatIsNotPlayablePcm) {
    QByteArray float_wav = make_wav(hex("00000000"));
    // The tag follows the 12 bytes of the RIFF header and the 8 of the fmt chunk's name and size,
    // so its low byte is at 20.
    float_wav[20] = 3;  // IEEE float format tag
    QByteArray no_data = make_wav({}).left(36);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", QByteArray("ID3\x03 some mp3 bytes")},
        {"JSON error body", QByteArray(R"({"err_no":500,"err_msg":"internal"})")},
        {"compressed format", float_wav},
        {"no data chunk", no_data},
    };
    for (const auto& c : cases) EXPECT_THROW(parse_wav(c.bytes), Error) << c.name;
}

TEST(Wav, ParseKeepsTheSamplesOfATruncatedDataChunk) {
    // The header still announces 100 bytes of samples while only 10 follow it.
    const QByteArray wav = make_wav(QByteArray(100, 'x')).left(44 + 10);
    EXPECT_EQ(parse_wav(wav).pcm, QByteArray(10, 'x'));
}

}  // namespace
}  // namespace tessomir
