/*
 * Plays a file by running a PowerShell child process to completion, then turns the way that
 * process started, ended and exited into a PlayOutcome.
 */
#include "services/audio_player_windows.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <QProcess>
#include <QStringList>

#include <windows.h>

namespace tessomir {

PlayOutcome PowerShellPlayer::play(const QString& path, int timeout_seconds) {
    QProcess process;
    process.setProgram(QStringLiteral("powershell"));
    process.setArguments({QStringLiteral("-c"), sound_player_command(QDir::toNativeSeparators(path))});
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
    process.start();
    if (!process.waitForStarted()) return PlayOutcome::failed(process.errorString());
    if (!process.waitForFinished(timeout_seconds * 1000)) {
        // waitForFinished() also returns false when the process is no longer running, so the state
        // tells that case apart from a real time-out.
        if (process.state() == QProcess::NotRunning) return PlayOutcome::failed(process.errorString());
        process.kill();
        // Gives the kill time to take effect before the QProcess object is destroyed.
        process.waitForFinished();
        return PlayOutcome::timed_out();
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return PlayOutcome::failed(QStringLiteral("播放进程异常结束"));
    if (process.exitCode() != 0)
        return PlayOutcome::failed(QStringLiteral("播放进程退出码 %1").arg(process.exitCode()));
    return PlayOutcome::played();
}

}  // namespace tessomir
#endif
