// Test main for the layers without widgets: a QCoreApplication and the program's log handler.
#include "core/logging.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    tessomir::install_log_handler();
    return RUN_ALL_TESTS();
}
