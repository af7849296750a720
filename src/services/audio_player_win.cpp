#include "services/audio_player.h"

#include "services/device_playback.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <windows.h>

namespace tessomir {
namespace {

// PowerShell runs the .NET SoundPlayer synchronously, one process per file, started without a
// console window and ended at the time-out.
class PowerShellPlayer final : public AudioPlayer {
public:
    PlayOutcome play(const QString& path, int timeout_seconds) override;
};

PlayOutcome PowerShellPlayer::play(const QString& path, int timeout_seconds) {
    QProcess process;
    process.setProgram(QStringLiteral("powershell"));
    // The command line is the one powershell_play_arguments spells, byte for byte.
    process.setNativeArguments(powershell_play_arguments(QDir::toNativeSeparators(path)));
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
    process.start();
    if (!process.waitForStarted()) return PlayOutcome::failed(process.errorString());
    if (!process.waitForFinished(timeout_seconds * 1000)) {
        if (process.state() == QProcess::NotRunning) return PlayOutcome::failed(process.errorString());
        process.kill();
        process.waitForFinished();
        return PlayOutcome::timed_out();
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return PlayOutcome::failed(QStringLiteral("播放进程异常结束"));
    if (process.exitCode() != 0)
        return PlayOutcome::failed(QStringLiteral("播放进程退出码 %1").arg(process.exitCode()));
    return PlayOutcome::played();
}

}  // namespace

// PowerShell's player where PowerShell exists (every Windows desktop); our PortAudio player
// where it does not (Windows Server Core, Wine).
std::shared_ptr<AudioPlayer> make_audio_player() {
    if (!QStandardPaths::findExecutable(QStringLiteral("powershell")).isEmpty()) {
        return std::make_shared<PowerShellPlayer>();
    }
    return std::make_shared<DevicePlayer>(portaudio_device());
}

}  // namespace tessomir
