#include "services/audio_player.h"

#include "services/device_playback.h"
#include "services/audio_player_windows.h"

namespace tessomir {

QString sound_player_command(const QString& path) {
    return QStringLiteral("$player = New-Object System.Media.SoundPlayer \"") + path +
           QStringLiteral("\"; $player.PlaySync();");
}

std::shared_ptr<AudioPlayer> make_audio_player() {
#ifdef Q_OS_WIN
    return std::make_shared<PowerShellPlayer>();
#else
    return std::make_shared<DevicePlayer>(portaudio_device());
#endif
}

}  // namespace tessomir
