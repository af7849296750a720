// SPDX-License-Identifier: GPL-3.0-or-later
// The player on Windows: PowerShell's sound player where PowerShell exists, our PortAudio player
// where it does not (Wine, Server Core); and the command line PowerShell gets, split back by
// Windows' own rule into exactly the arguments meant.
#include "services/audio_player.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

namespace tessomir {
namespace {

// A player that plays nothing must not report success: Wine's powershell.exe runs no command
// and ends with 0, so there the PortAudio player serves, and it fails on a file that is not
// there; PowerShell's sound player fails on it too.
TEST(WindowsPlayer, AMissingFileFailsWhicheverPlayerServes) {
    QTemporaryDir dir;
    const PlayOutcome outcome = make_audio_player()->play(dir.filePath(QStringLiteral("不在.wav")), 30);
    EXPECT_EQ(outcome.kind, PlayOutcome::Failed);
    EXPECT_FALSE(outcome.error.isEmpty());
}

QStringList split_by_windows(const QString& command_line) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(command_line.utf16()), &count);
    QStringList out;
    for (int i = 0; i < count; ++i) out << QString::fromWCharArray(argv[i]);
    LocalFree(argv);
    return out;
}

TEST(WindowsPlayer, PowerShellGetsTheCommandWholeForAnyPath) {
    for (const char* path : {"C:\\Temp\\tmp1.wav", "C:\\Users\\Li Ming\\AppData\\Local\\Temp\\tmp 2.wav",
                             "C:\\Users\\张三\\Temp\\回复.wav", "C:\\Users\\O'Brien\\a`b$c.wav",
                             "C:\\Temp\\“引号” 目录\\\\x.wav"}) {
        const QString wav = QString::fromUtf8(path);
        const QStringList argv = split_by_windows(QStringLiteral("powershell ") + powershell_play_arguments(wav));
        EXPECT_EQ(argv, (QStringList{QStringLiteral("powershell"), QStringLiteral("-c"), sound_player_command(wav)}))
            << path;
    }
}

}  // namespace
}  // namespace tessomir
