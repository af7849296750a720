// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program's own files (images/…) lie: compiled into the program as Qt resources
// under ":/tessomir", so they never depend on the directory the binary runs from.
#include <QString>

namespace tessomir {

// relative_path ("images/logo.png") as the path of the program's resource.
QString resource_path(const QString& relative_path);

inline const QString LOGO_RELATIVE_PATH = QStringLiteral("images/logo.png");

}  // namespace tessomir
