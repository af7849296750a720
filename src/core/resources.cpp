// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resources.h"

namespace tessomir {

// Prefixes the resource root, so images/logo.png becomes :/tessomir/images/logo.png.
QString resource_path(const QString& relative_path) {
    return QStringLiteral(":/tessomir/") + relative_path;
}

}  // namespace tessomir
