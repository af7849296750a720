// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/run_program.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace tessomir::test {

// Runs the program and blocks until it ends, allowing 10 seconds to start and 60 to finish. Output
// is read only after a finished run, so a program that had to be killed returns none of it.
ProgramResult run_program(const QString& program, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    ProgramResult result;
    if (!process.waitForStarted(10000)) {
        result.err = QStringLiteral("cannot start %1").arg(program);
        return result;
    }
    // A program that reads its standard input meets end of file instead of waiting until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    // A crash also gives -1, but keeps what the program printed.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}  // namespace tessomir::test
