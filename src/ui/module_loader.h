#pragma once
// Our own shared modules, loaded by path on first use: the installed ones beside the program
// (<prefix>/<libdir>/tessomir, reached from <prefix>/<bindir>), else the build tree's.
#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace tessomir::ui {

// The directories searched, in order, for a program whose executable lies in `program_dir`.
QStringList module_directories(const QString& program_dir);

// The exported function `symbol` of module `name` (file name without prefix or suffix), or
// nullptr with *error saying why. The module is loaded once and never unloaded.
QFunctionPointer module_function(const QString& name, const char* symbol, QString* error);

}  // namespace tessomir::ui
