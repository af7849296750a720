// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a test may expect of the platform it runs on where Windows and POSIX differ by design:
// file permissions, where the credential seal keeps its key, where per-user data lives.
// platform_traits_posix.cpp and platform_traits_win.cpp; a test that cannot apply skips with
// the reason given here.
#include <QString>
#include <QStringList>

namespace tessomir::test {

// POSIX mode bits (a file private to its owner, a read-only directory). Windows has access
// lists instead, and the per-user profile already keeps other users out.
bool has_mode_bits();
inline constexpr const char* kNoModeBits =
    "Windows files have access lists, not mode bits; the user's profile keeps others out";

// The credential seal keeps its key in a file a test can damage or swap (libsodium); DPAPI
// keeps the per-user key itself.
bool seal_has_key_file();
inline constexpr const char* kNoKeyFile =
    "DPAPI keeps the per-user key itself: there is no key file to damage or swap";

// The per-user data root the program's data directory lies in, for a test whose HOME is `home`:
// ~/.local/share (XDG) on Linux, %APPDATA% on Windows.
QString per_user_data_root(const QString& home);

// Whether the per-user folders (home, Documents, the data and config locations, also of a
// program a test starts) follow the test's HOME. Windows' known folders do not.
bool folders_follow_home();
inline constexpr const char* kFoldersNotUnderHome =
    "Windows' known folders (the profile, Documents, %APPDATA%) do not follow HOME";

// Whether a plain std::thread that used Qt ends cleanly. The MinGW build under Wine crashes in
// Qt's per-thread data when such a thread ends; the program itself runs its jobs on Qt's pool.
bool plain_threads_end_cleanly();
inline constexpr const char* kPlainThreadsCrash =
    "a plain std::thread that used Qt crashes as it ends (MinGW Qt under Wine, Qt's per-thread data)";

// The environment variable that names the directory QDir::tempPath() gives.
const char* temp_dir_variable();

// Where the per-user folders do not follow HOME, each test would meet the window settings an
// earlier one left in the tests' own config location (QStandardPaths' test mode): TempHome
// empties it when it starts and ends. Nothing where the folders follow HOME.
void forget_test_config_location();

// The faces the theme family is substituted by that render Chinese on this platform.
QStringList theme_cjk_substitutes();

// Whether a test can run the build host's readers (python3-docx, pdftotext) and wait for them.
// Under Wine a Windows program can start a Linux one but never learns that it ended.
bool host_readers_run();
inline constexpr const char* kNoHostReaders =
    "under Wine a Windows test cannot wait for the Linux readers (python3-docx, pdftotext)";

}  // namespace tessomir::test
