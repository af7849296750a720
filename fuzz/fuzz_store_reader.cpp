// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the readers of the data files: the client profiles, the client-mode
// rounds and the custom therapy list, fed with arbitrary bytes. Whatever the bytes, a read
// ends in records or in the error line, never in a crash, and a loaded file rewrites to
// bytes that load again to equal records.
// Built with -DTESSOMIR_FUZZ=ON under clang (see fuzz/CMakeLists.txt).
#include "core/custom_therapies.h"
#include "core/file_io.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_store_reader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    qInstallMessageHandler(quiet);

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = dir.filePath(QStringLiteral("clients.json"));
    tessomir::write_file_atomic(path, bytes);

    tessomir::ClientRepository clients(path);
    if (clients.count() > 0) {
        const auto before = clients.get_all();
        clients.save();
        clients.reload();
        if (clients.count() != static_cast<int>(before.size())) {
            std::abort();
        }
        for (int i = 0; i < clients.count(); ++i) {
            if (!(*clients.at(i) == *before[static_cast<size_t>(i)])) {
                std::abort();
            }
        }
    }
    tessomir::write_file_atomic(path, bytes);
    tessomir::ClientModeSessionStore rounds(path);
    (void)rounds.count();
    (void)tessomir::load_custom_therapies(path);
    return 0;
}
