#pragma once
// The window's own choices kept outside the data files (the AI client's style): QSettings in
// an INI file in the per-user config location, beside secret.key. The program names no
// organisation, and QSettings' own default location would then be "Unknown Organization".
#include <QString>

namespace tessomir::ui {

// QStandardPaths' AppConfigLocation + "/Tessomir.conf" (~/.config/Tessomir on Linux).
QString ui_settings_file();

// The client style stored at the last change, or "默认" when none is stored.
QString stored_client_style();
void store_client_style(const QString& style);

}  // namespace tessomir::ui
