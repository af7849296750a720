#include "services/audio_player.h"

namespace tessomir {

QString sound_player_command(const QString& path) {
    return QStringLiteral("$player = New-Object System.Media.SoundPlayer \"") + path +
           QStringLiteral("\"; $player.PlaySync();");
}

}  // namespace tessomir
