#include "ui/ui_settings.h"

#include "engine/client_styles.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tessomir::ui {

namespace {
const QString kClientStyleKey = QStringLiteral("client_style");
}  // namespace

QString ui_settings_file() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("Tessomir.conf"));
}

QString stored_client_style() {
    const QSettings settings(ui_settings_file(), QSettings::IniFormat);
    return client_style(settings.value(kClientStyleKey, DEFAULT_CLIENT_STYLE).toString()).name;
}

void store_client_style(const QString& style) {
    QSettings settings(ui_settings_file(), QSettings::IniFormat);   // written through QSaveFile
    settings.setValue(kClientStyleKey, style);
}

}  // namespace tessomir::ui
