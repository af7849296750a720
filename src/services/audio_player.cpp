// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/audio_player.h"

namespace tessomir {

// Spells the PowerShell call that plays a file, quoting in two layers. The path is first escaped
// for PowerShell's double-quoted string, then the whole command is quoted as one Windows argument.
// The order matters because the process's line splitting undoes the outer layer before PowerShell
// reads the inner one.
QString sound_player_command(const QString& path) {
    QString quoted;
    quoted.reserve(path.size());
    for (const QChar c : path) {
        switch (c.unicode()) {
            case u'`': case u'$': case u'"': case u'\u201C': case u'\u201D': case u'\u201E':
                quoted += QLatin1Char('`');
                break;
            default:
                break;
        }
        quoted += c;
    }
    return QStringLiteral("$player = New-Object System.Media.SoundPlayer \"") + quoted +
           QStringLiteral("\"; $player.PlaySync();");
}

// Backslashes are plain except before a double quote: there each stands for half of a pair,
// and the quote itself needs one of its own.
QString windows_command_line_argument(const QString& argument) {
    // An empty argument counts as not plain: without quotes it would vanish from the line.
    const bool plain = !argument.isEmpty() &&
                       !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('\t')) &&
                       !argument.contains(QLatin1Char('\n')) && !argument.contains(QLatin1Char('\v')) &&
                       !argument.contains(QLatin1Char('"'));
    if (plain) return argument;
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            // Held back until the next character shows whether the run must be doubled. One
            // backslash before a quote gives 1 * 2 + 1 = 3 backslashes and the quote; before a
            // letter it stays one.
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            out += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        out += c;
    }
    out += QString(backslashes * 2, QLatin1Char('\\'));   // before the closing quote
    out += QLatin1Char('"');
    return out;
}

QString powershell_play_arguments(const QString& path) {
    return QStringLiteral("-c ") + windows_command_line_argument(sound_player_command(path));
}

}  // namespace tessomir
