// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the Word reader of the material upload: arbitrary bytes as a .docx
// package end in paragraphs or in an Error, never in a crash.
#include "core/error.h"
#include "export/docx_reader.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray package(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        (void)tessomir::DocxReader::paragraphs_of_bytes(package);
    } catch (const tessomir::Error&) {
    }
    return 0;
}
