#include "services/audio_player.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

TEST(SoundPlayerCommand, IsThePowerShellSoundPlayerLine) {
    EXPECT_EQ(sound_player_command(QStringLiteral("C:\\Temp\\tmp1.wav")),
              QStringLiteral("$player = New-Object System.Media.SoundPlayer \"C:\\Temp\\tmp1.wav\"; $player.PlaySync();"));
}

}  // namespace
}  // namespace tessomir
