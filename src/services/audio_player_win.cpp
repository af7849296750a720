// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/audio_player.h"

#include "services/device_playback.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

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

// Whether this system's PowerShell runs what it is given: Wine ships a powershell.exe that
// does nothing and ends with 0, which would make every playback a silent success.
bool powershell_runs_commands() {
    if (QStandardPaths::findExecutable(QStringLiteral("powershell")).isEmpty()) return false;
    QProcess probe;
    probe.setProgram(QStringLiteral("powershell"));
    probe.setArguments({QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-c"),
                        QStringLiteral("exit 7")});
    probe.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
    probe.start();
    if (!probe.waitForFinished(15000)) {
        probe.kill();
        probe.waitForFinished();
        return false;
    }
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 7;
}

// Chooses at the first playback, on the speech job's thread (the probe starts a process):
// PowerShell's player where PowerShell runs (every Windows desktop), our PortAudio player where
// it does not (Windows Server Core, Wine).
class WindowsPlayer final : public AudioPlayer {
public:
    PlayOutcome play(const QString& path, int timeout_seconds) override {
        std::call_once(chosen_once_, [this] {
            if (powershell_runs_commands()) {
                chosen_ = std::make_shared<PowerShellPlayer>();
            } else {
                chosen_ = std::make_shared<DevicePlayer>(portaudio_device());
            }
        });
        return chosen_->play(path, timeout_seconds);
    }

private:
    std::once_flag chosen_once_;
    std::shared_ptr<AudioPlayer> chosen_;
};

}  // namespace

std::shared_ptr<AudioPlayer> make_audio_player() { return std::make_shared<WindowsPlayer>(); }

}  // namespace tessomir
