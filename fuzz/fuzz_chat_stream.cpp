// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the event reader of streamed chat replies, fed with arbitrary bytes cut
// at a point the input chooses: it never crashes, fails only with Error, and the text it hands
// out is the same whichever way the bytes were cut.
// Built with -DTESSOMIR_FUZZ=ON under clang (see fuzz/CMakeLists.txt).
#include "core/error.h"
#include "services/chat_stream_parser.h"

#include <cstdlib>

namespace {

// The deltas joined, or a marker for a failure.
QString read(QByteArrayView body, qsizetype cut) {
    tessomir::ChatStreamParser parser;
    QString out;
    try {
        for (const QString& d : parser.feed(body.first(cut))) out += d;
        for (const QString& d : parser.feed(body.sliced(cut))) out += d;
        for (const QString& d : parser.finish()) out += d;
    } catch (const tessomir::Error&) {
        return QStringLiteral("<failed>");
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const QByteArrayView body(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    const qsizetype cut = qsizetype((data[0] << 8 | data[1]) % (body.size() + 1));
    if (read(body, cut) != read(body, body.size())) std::abort();
    return 0;
}
