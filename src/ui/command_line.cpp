// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_line.h"

#include "core/constants.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace tessomir::ui {
namespace {

// Answers the command line by itself where it can: it parses the arguments under a short-lived
// core application, prints help, version or an error, and returns the exit code. An empty result
// means that nothing was asked for that ends the program, and start-up can go on. Qt's own options
// are declared to the parser only so that they are not refused as unknown.
const QString kDescription = QStringLiteral(
    "心理咨询师对话训练：与大语言模型扮演的来访者或咨询师练习咨询对话，并获得督导师的分析与建议。\n"
    "Counselling practice: rehearse counselling conversations with a language model playing the\n"
    "client or the counsellor, with a supervisor's analysis and advice.");

// Qt's own options (QGuiApplication and QApplication read them later), accepted but not listed.
void accept_qt_options(QCommandLineParser& parser) {
    // These take a value. Declared without one, the "offscreen" of "-platform offscreen" would
    // count as a positional argument and be refused below.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "display", "style", "stylesheet", "session"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // Plain switches: given a value name, they would swallow the argument after them.
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// fputs adds no line end, so the messages passed in bring their own.
void print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

}  // namespace

// The order of the checks decides mixed input: an unknown option beats --help and returns 2, help
// beats version, and both beat a stray argument, so "--help foo" prints the help and returns 0.
// The core application ends with this function, which leaves room for the one Qt application
// object allowed at a time.
std::optional<int> handle_command_line(int argc, char** argv) {
    // A plain core application parses: --help works without a display.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(PRODUCT_NAME);
    QCoreApplication::setApplicationVersion(APP_VERSION);
    QCommandLineParser parser;
    parser.setApplicationDescription(kDescription);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示本帮助并退出 (show this help and exit)"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("显示版本并退出 (show the version and exit)"));
    parser.addOption(help);
    parser.addOption(version);
    // "-platform offscreen" is Qt's spelling; "-h" and "-v" keep working as short options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    accept_qt_options(parser);
    // parse() only reports what it found; process() would print and exit the program itself, and
    // no code would reach the caller.
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("tessomir: %1\n请用 --help 查看可用选项 (see --help).\n").arg(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(PRODUCT_NAME, APP_VERSION));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("tessomir: 不接受参数 (unexpected argument): %1\n请用 --help 查看可用选项 (see --help).\n")
                          .arg(parser.positionalArguments().join(QLatin1Char(' '))));
        return 2;
    }
    return std::nullopt;
}

}  // namespace tessomir::ui
