// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's own choices kept outside the data files (the AI client's style, the window's
// geometry): QSettings in
// an INI file in the per-user config location, beside secret.key. The program names no
// organisation, and QSettings' own default location would then be "Unknown Organization".
#include "ui/window_fit.h"

#include <QRect>
#include <QString>

namespace tessomir::ui {

// QStandardPaths' AppConfigLocation + "/Tessomir.conf" (~/.config/Tessomir on Linux).
QString ui_settings_file();

// The client style stored at the last change, or "默认" when none is stored.
QString stored_client_style();
void store_client_style(const QString& style);

// Whether replies are shown as they are written ("流式显示回复"); on when nothing is stored.
bool stored_stream_replies();
void store_stream_replies(bool on);

// The main window's normal geometry (its own area, frame excluded) and whether it was
// maximised, kept when the window closes.
void store_window_geometry(const QRect& normal, bool maximized);
// Where the window opens: the remembered geometry brought onto today's screens, or, when none
// is remembered, the wanted size centred on the primary screen; both fitted to the screen.
WindowFit restore_window_geometry(const QSize& wanted, const QSize& minimum);

}  // namespace tessomir::ui
