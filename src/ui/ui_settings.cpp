// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ui_settings.h"

#include "engine/client_styles.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tessomir::ui {

namespace {
// Every function below opens its own QSettings on the same INI file, so these keys are all that
// links a store to a later read. Renaming one orphans the saved value, and the reader then takes
// its default.
const QString kClientStyleKey = QStringLiteral("client_style");
const QString kStreamRepliesKey = QStringLiteral("stream_replies");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kMaximizedKey = QStringLiteral("window/maximized");
}  // namespace

QString ui_settings_file() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("Tessomir.conf"));
}

QString stored_client_style() {
    const QSettings settings(ui_settings_file(), QSettings::IniFormat);
    // The stored text is looked up through client_style() and the found entry's name returned, not
    // the raw text from the file.
    return client_style(settings.value(kClientStyleKey, DEFAULT_CLIENT_STYLE).toString()).name;
}

void store_client_style(const QString& style) {
    QSettings settings(ui_settings_file(), QSettings::IniFormat);   // written through QSaveFile
    settings.setValue(kClientStyleKey, style);
}

bool stored_stream_replies() {
    const QSettings settings(ui_settings_file(), QSettings::IniFormat);
    return settings.value(kStreamRepliesKey, true).toBool();
}

void store_stream_replies(bool on) {
    QSettings settings(ui_settings_file(), QSettings::IniFormat);
    settings.setValue(kStreamRepliesKey, on);
}

// Both keys go through one QSettings object, which writes pending changes out when it is destroyed
// at the end of the function.
void store_window_geometry(const QRect& normal, bool maximized) {
    QSettings settings(ui_settings_file(), QSettings::IniFormat);
    settings.setValue(kGeometryKey, normal);
    settings.setValue(kMaximizedKey, maximized);
}

WindowFit restore_window_geometry(const QSize& wanted, const QSize& minimum) {
    const QList<QRect> screens = available_screen_areas();
    const QSettings settings(ui_settings_file(), QSettings::IniFormat);
    // A missing key converts to a null QRect, which isValid() rejects, so a first start takes the
    // paths below.
    const QRect stored = settings.value(kGeometryKey).toRect();
    if (stored.isValid() && !screens.isEmpty()) {
        return fit_remembered_window(stored, settings.value(kMaximizedKey).toBool(), screens, minimum,
                                     expected_window_frame());
    }
    // Must precede screens.front(), which needs a non-empty list; without a screen the wanted size
    // is used unfitted at 0,0.
    if (screens.isEmpty()) {
        return {QRect(QPoint(0, 0), wanted), minimum, false};
    }
    return fit_window(screens.front(), wanted, minimum, expected_window_frame());
}

}  // namespace tessomir::ui
