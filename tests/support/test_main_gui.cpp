// Test main for widget, export and end-to-end tests: a QApplication on the offscreen platform.
#include "core/logging.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // PortAudio sees only the null device, whatever sound system the machine has; the
    // programs a test starts inherit it.
    qputenv("ALSA_CONFIG_PATH", TESSOMIR_TEST_ALSA_CONFIG);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    // The window's QSettings (per-user config location) go under ~/.qttest, inside a test's
    // temporary HOME, never into the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    tessomir::install_log_handler();
    return RUN_ALL_TESTS();
}
