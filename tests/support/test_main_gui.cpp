// Test main for widget, export and end-to-end tests: a QApplication on the offscreen platform.
#include "core/logging.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    // The window's QSettings (per-user config location) go under ~/.qttest, inside a test's
    // temporary HOME, never into the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    tessomir::install_log_handler();
    return RUN_ALL_TESTS();
}
