// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the layers without widgets: a QCoreApplication and the program's log handler.
#include "core/logging.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // PortAudio sees only the null device, whatever sound system the machine has; the
    // programs a test starts inherit it.
    qputenv("ALSA_CONFIG_PATH", TESSOMIR_TEST_ALSA_CONFIG);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    tessomir::install_log_handler();
    return RUN_ALL_TESTS();
}
