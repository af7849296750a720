// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/audio_player.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

TEST(SoundPlayerCommand, IsThePowerShellSoundPlayerLine) {
    EXPECT_EQ(sound_player_command(QStringLiteral("C:\\Temp\\tmp1.wav")),
              QStringLiteral("$player = New-Object System.Media.SoundPlayer \"C:\\Temp\\tmp1.wav\"; $player.PlaySync();"));
}

// The exact command line after "powershell" for paths that a temporary directory can have:
// spaces (a user name), Chinese, an apostrophe, the characters PowerShell reads as code inside
// a double-quoted string, and a trailing backslash before the closing quote.
TEST(SoundPlayerCommand, TheCommandLineCarriesEveryPathWhole) {
    const struct {
        const char* path;
        const char* arguments;
    } cases[] = {
        {R"(C:\Temp\tmp1.wav)",
         R"(-c "$player = New-Object System.Media.SoundPlayer \"C:\Temp\tmp1.wav\"; $player.PlaySync();")"},
        {R"(C:\Users\Li Ming\AppData\Local\Temp\tmp 2.wav)",
         R"(-c "$player = New-Object System.Media.SoundPlayer \"C:\Users\Li Ming\AppData\Local\Temp\tmp 2.wav\"; $player.PlaySync();")"},
        {"C:\\Users\\张三\\AppData\\Local\\Temp\\回复.wav",
         "-c \"$player = New-Object System.Media.SoundPlayer \\\"C:\\Users\\张三\\AppData\\Local\\Temp\\回复.wav\\\"; $player.PlaySync();\""},
        {R"(C:\Users\O'Brien\tmp.wav)",
         R"(-c "$player = New-Object System.Media.SoundPlayer \"C:\Users\O'Brien\tmp.wav\"; $player.PlaySync();")"},
        {R"(C:\Users\$env\a`b.wav)",
         R"(-c "$player = New-Object System.Media.SoundPlayer \"C:\Users\`$env\a``b.wav\"; $player.PlaySync();")"},
        {"C:\\Temp\\“引号”.wav",
         "-c \"$player = New-Object System.Media.SoundPlayer \\\"C:\\Temp\\`“引号`”.wav\\\"; $player.PlaySync();\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(powershell_play_arguments(QString::fromUtf8(c.path)), QString::fromUtf8(c.arguments)) << c.path;
    }
}

// The C runtime's rule: backslashes count only before a double quote.
TEST(WindowsCommandLineArgument, QuotesOnlyWhatTheSplittingWouldChange) {
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"-c", "-c"},
        {R"(C:\Temp\a.wav)", R"(C:\Temp\a.wav)"},
        {"", R"("")"},
        {"a b", R"("a b")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {R"(C:\Temp dir\)", R"("C:\Temp dir\\")"},
        {"目录 一", "\"目录 一\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windows_command_line_argument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.quoted))
            << c.argument;
    }
}

}  // namespace
}  // namespace tessomir
