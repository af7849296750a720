// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program we did not write (an outside reader) and collects what it printed.
#include <QString>
#include <QStringList>

namespace tessomir::test {

struct ProgramResult {
    int exit_code = -1;
    QString out;   // standard output, UTF-8
    QString err;
};

// Runs `program` with UTF-8 standard streams; a program that does not start or finish within
// a minute gives exit_code -1 and the reason in err.
ProgramResult run_program(const QString& program, const QStringList& args);

}  // namespace tessomir::test
