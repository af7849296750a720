// SPDX-License-Identifier: GPL-3.0-or-later
// The built program's command line: --help and --version print and exit 0 without opening a
// window (no display needed); an unknown option says so and exits 2.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    // Stays apart from the 0 and 2 the tests expect, so a crashed program cannot pass for one that
    // exited.
    int status = -1;
    QString out;
    QString err;
};

// Runs the program to its end and gathers both outputs separately, so that a test can tell what
// went to which stream.
ProgramRun run(const QStringList& args) {
    QProcess program;
    // A copy of the test's own environment: the rest of it, such as search paths, reaches the
    // program unchanged, and the removals below do not touch the test process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display at all: the options must be handled before any window system is needed.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited "offscreen" would let a program that opens a window too early pass on a machine
    // without a display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TESSOMIR_BINARY_PATH), args);
    // EXPECT and not ASSERT, which works only in functions returning void. A program still running
    // after 20 seconds is reported here and killed by the QProcess destructor.
    EXPECT_TRUE(program.waitForFinished(20000)) << args.join(QLatin1Char(' ')).toStdString();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError())};
}

TEST(CommandLine, HelpDescribesTheProgramInBothLanguages) {
    for (const QString& flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const ProgramRun r = run({flag});
        EXPECT_EQ(r.status, 0) << flag.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("心理咨询师对话训练"))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Counselling practice"))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("--version")));
        EXPECT_FALSE(r.out.contains(QStringLiteral("platform"))) << "Qt's own options stay out of the list";
        // Compared with nothing at all, so even a warning from a library on the error stream fails
        // the test.
        EXPECT_EQ(r.err, QString());
    }
}

TEST(CommandLine, VersionPrintsNameAndVersion) {
    const ProgramRun r = run({QStringLiteral("--version")});
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, line end included: an extra line before or after the version
    // would fail.
    EXPECT_EQ(r.out, QStringLiteral("Tessomir 1.0.0\n"));
    EXPECT_EQ(r.err, QString());
}

TEST(CommandLine, UnknownOptionsAndArgumentsAreErrors) {
    const struct {
        QStringList args;
        const char* named;
    } cases[] = {
        {{QStringLiteral("--frobnicate")}, "frobnicate"},
        {{QStringLiteral("-x")}, "x"},
        {{QStringLiteral("stray.txt")}, "stray.txt"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.named;
        // The message has to name the argument it objects to, so that the user of a long command
        // line can find it.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--help"))) << r.err.toStdString();
        // Errors go to the error stream alone; whoever reads the program's output through a pipe
        // gets no stray text.
        EXPECT_EQ(r.out, QString());
    }
}

}  // namespace
