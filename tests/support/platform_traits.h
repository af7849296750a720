#pragma once
// What a test may expect of the platform it runs on where Windows and POSIX differ by design:
// file permissions, where the credential seal keeps its key, where per-user data lives.
// platform_traits_posix.cpp and platform_traits_win.cpp; a test that cannot apply skips with
// the reason given here.
#include <QString>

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

}  // namespace tessomir::test
