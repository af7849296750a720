#include "ui/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace tessomir::ui {
namespace {

// Set by the build: the way from the installed program's directory to the installed modules,
// and the build tree's module directory.
#ifndef TESSOMIR_MODULE_DIR_FROM_BIN
#define TESSOMIR_MODULE_DIR_FROM_BIN "../lib/tessomir"
#endif
#ifndef TESSOMIR_BUILD_MODULE_DIR
#define TESSOMIR_BUILD_MODULE_DIR ""
#endif

}  // namespace

QStringList module_directories(const QString& program_dir) {
    QStringList dirs{QDir::cleanPath(program_dir + QLatin1Char('/') + QStringLiteral(TESSOMIR_MODULE_DIR_FROM_BIN))};
    const QString build_dir = QStringLiteral(TESSOMIR_BUILD_MODULE_DIR);
    if (!build_dir.isEmpty() && !dirs.contains(build_dir)) dirs << build_dir;
    return dirs;
}

QFunctionPointer module_function(const QString& name, const char* symbol, QString* error) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QStringList tried;
    for (const QString& dir : module_directories(QCoreApplication::applicationDirPath())) {
        // QLibrary adds the platform's prefix and suffix (lib….so, ….dll).
        QLibrary library(dir + QLatin1Char('/') + name);
        if (!library.load()) {
            tried << library.errorString();
            continue;
        }
        if (QFunctionPointer fn = library.resolve(symbol)) return fn;
        tried << QStringLiteral("%1: no function %2").arg(library.fileName(), QString::fromLatin1(symbol));
    }
    if (error) *error = tried.join(QStringLiteral("; "));
    return nullptr;
}

}  // namespace tessomir::ui
