// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Synchronous playback of one WAV file. Windows: PowerShell with the .NET SoundPlayer where
// PowerShell exists (audio_player_win.cpp); elsewhere our own PortAudio player.
#include <QString>
#include <memory>

namespace tessomir {

struct PlayOutcome {
    enum Kind { Played, TimedOut, Failed };
    Kind kind = Played;
    QString error;  // the failure's description when Failed

    static PlayOutcome played() { return {Played, {}}; }
    static PlayOutcome timed_out() { return {TimedOut, {}}; }
    static PlayOutcome failed(QString why) { return {Failed, std::move(why)}; }
};

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // Plays the file to its end and returns then; a playback still running after
    // timeout_seconds is ended and reported as TimedOut. Safe to call from several threads.
    virtual PlayOutcome play(const QString& path, int timeout_seconds) = 0;
};

// The platform's player.
std::shared_ptr<AudioPlayer> make_audio_player();

// The PowerShell command that plays `path` synchronously: the path stands inside a
// double-quoted PowerShell string, so the characters PowerShell reads there as code or as the
// string's end (` $ and the straight and curly double quotes) get its escape, a backtick.
QString sound_player_command(const QString& path);

// One argument as it must stand in a Windows command line so that the program's own splitting
// of the line (CommandLineToArgvW, the C runtime's) gives it back unchanged.
QString windows_command_line_argument(const QString& argument);

// What follows "powershell" on the command line that plays `path`: "-c" and the command.
QString powershell_play_arguments(const QString& path);

}  // namespace tessomir
