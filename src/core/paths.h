// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the data files live: their names and the data directory.
#include <QString>

namespace tessomir {

inline constexpr const char* CLIENTS_FILE = "clients.json";
inline constexpr const char* CLIENT_MODE_SESSIONS_FILE = "client_mode_sessions.json";
inline constexpr const char* CUSTOM_THERAPIES_FILE = "custom_therapies.json";
inline constexpr const char* CONFIG_FILE = "counseling_config.json";

// The program's own directory when it already holds one of the four data files (earlier
// installs kept them there); otherwise the per-user data location, created on demand.
QString data_directory();
// The same rule for a program in `program_dir`.
QString data_directory(const QString& program_dir);
QString data_file(const QString& directory, const char* name);

}  // namespace tessomir
