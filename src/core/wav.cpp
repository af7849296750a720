// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wav.h"

#include "core/error.h"

#include <QtEndian>

namespace tessomir {
namespace {

// Builds a RIFF WAVE file in memory from raw samples and takes one apart again. The writer appends
// every header field in turn through the little-endian put helpers, so the order of its calls is
// the file's layout. The reader walks the chunks from offset 12 with the get helpers, skips ids it
// does not know, keeps the format it meets and returns at the first data chunk.
void put_u32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void put_u16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
// Does no bounds check: the caller must already know that four bytes exist from `at`.
quint32 get_u32(const QByteArray& in, qsizetype at) { return qFromLittleEndian<quint32>(in.constData() + at); }
quint16 get_u16(const QByteArray& in, qsizetype at) { return qFromLittleEndian<quint16>(in.constData() + at); }

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatExtensible = 0xFFFE;

}  // namespace

QByteArray make_wav(const QByteArray& pcm, WavFormat format) {
    const quint32 block_align = quint32(format.channels * format.sample_width);
    QByteArray out;
    out.reserve(44 + pcm.size());
    out.append("RIFF", 4);
    // The whole file less the tag and this field, 44 - 8 = 36: 3200 bytes of samples give 3236.
    put_u32(out, quint32(36 + pcm.size()));
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    put_u32(out, 16);
    put_u16(out, kFormatPcm);
    put_u16(out, quint16(format.channels));
    put_u32(out, quint32(format.sample_rate));
    // Bytes per second: the default format gives 16000 * (1 * 2) = 32000.
    put_u32(out, quint32(format.sample_rate) * block_align);
    put_u16(out, quint16(block_align));
    put_u16(out, quint16(format.sample_width * 8));
    out.append("data", 4);
    put_u32(out, quint32(pcm.size()));
    out.append(pcm);
    return out;
}

WavData parse_wav(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        throw Error(QStringLiteral("不是 RIFF WAVE 文件"));
    WavData wav;
    bool have_format = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = get_u32(bytes, at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = bytes.size() - body;
        if (id == "fmt ") {
            // The fields read below reach offset 16, so that many bytes must be both declared and
            // present. A longer chunk is accepted and its extra bytes are skipped by the declared
            // size.
            if (size < 16 || available < 16) throw Error(QStringLiteral("WAV 格式块不完整"));
            const quint16 tag = get_u16(bytes, body);
            wav.format.channels = get_u16(bytes, body + 2);
            wav.format.sample_rate = int(get_u32(bytes, body + 4));
            const int bits = get_u16(bytes, body + 14);
            if (tag != kFormatPcm && tag != kFormatExtensible)
                throw Error(QStringLiteral("不支持的 WAV 编码: %1").arg(tag));
            if (bits % 8 != 0 || bits < 8 || bits > 32)
                throw Error(QStringLiteral("不支持的采样位数: %1").arg(bits));
            // A rate too large for int has turned negative in the cast above and is refused here
            // too.
            if (wav.format.channels < 1 || wav.format.sample_rate < 1)
                throw Error(QStringLiteral("WAV 声道数或采样率无效"));
            wav.format.sample_width = bits / 8;
            have_format = true;
        } else if (id == "data") {
            if (!have_format) throw Error(QStringLiteral("WAV 数据块出现在格式块之前"));
            wav.pcm = bytes.mid(body, qMin<qsizetype>(size, available));
            return wav;
        }
        // Chunks are padded to an even size.
        at = body + qsizetype(size) + (size & 1);
    }
    throw Error(QStringLiteral("WAV 文件没有数据块"));
}

}  // namespace tessomir
