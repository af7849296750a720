// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings reader, fed with arbitrary bytes: the settings always
// load (values or defaults with the warning line) and survive a save and a second load.
// Built with -DTESSOMIR_FUZZ=ON under clang (see fuzz/CMakeLists.txt).
#include "core/app_config.h"
#include "core/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_settings_reader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    qInstallMessageHandler(quiet);

    const QString path = dir.filePath(QStringLiteral("counseling_config.json"));
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    tessomir::write_file_atomic(
        path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    tessomir::AppConfig config(path, key);
    config.save();
    // An unreadable input is copied aside before the save; the copies would pile up run by run.
    for (const QString& copy : QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files)) {
        QFile::remove(dir.filePath(copy));
    }
    tessomir::AppConfig again(path, key);
    if (again.deepseek_key != config.deepseek_key || again.baidu_app_id != config.baidu_app_id ||
        again.font_preset != config.font_preset || again.pane_sashes != config.pane_sashes ||
        !(again.endpoints == config.endpoints)) {
        std::abort();
    }
    return 0;
}
