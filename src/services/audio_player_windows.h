#pragma once
// Windows playback: PowerShell runs the .NET SoundPlayer synchronously, one process per file,
// started without a console window and ended at the time-out.
#include "services/audio_player.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
namespace tessomir {

class PowerShellPlayer final : public AudioPlayer {
public:
    PlayOutcome play(const QString& path, int timeout_seconds) override;
};

}  // namespace tessomir
#endif
