#pragma once
// Where the program's own files (images/…) lie: next to the executable in the build tree
// (<bin>/images), or ../share/tessomir beside the bin directory after installation.
#include <QString>

namespace tessomir {

// The resource directory for an executable directory: the first of exe_dir and
// exe_dir/../share/tessomir that holds an "images" directory; exe_dir when neither does.
QString resource_dir_for(const QString& executable_dir);
// relative_path joined onto the running program's resource directory.
QString resource_path(const QString& relative_path);

inline const QString LOGO_RELATIVE_PATH = QStringLiteral("images/logo.png");

}  // namespace tessomir
