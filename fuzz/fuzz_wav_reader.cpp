// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the WAV reader of the player: arbitrary bytes end in samples or in an
// Error, never in a read outside the buffer.
#include "core/error.h"
#include "core/wav.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        (void)tessomir::parse_wav(bytes);
    } catch (const tessomir::Error&) {
    }
    return 0;
}
