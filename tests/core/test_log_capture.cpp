// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/log_capture.h"

#include "core/logging.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using tessomir::test::LogCapture;

namespace {

// Sends messages through the program's own logging categories and checks what LogCapture collects,
// both from several threads at once and when one capture is nested in another.
TEST(LogCapture, RecordsLinesFromWorkerThreads) {
    LogCapture log;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                qCWarning(lcStore).noquote() << QStringLiteral("线程%1-%2").arg(t).arg(i);
            }
        });
    }
    // Joining comes before any check, since a running worker could still add lines: 4 workers with
    // 200 lines each make 800.
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(log.count(QtWarningMsg), 800);
    EXPECT_TRUE(log.contains(QStringLiteral("线程3-199")));
    EXPECT_EQ(log.all().front().category, QStringLiteral("tessomir.core.store"));
}

TEST(LogCapture, InnerCaptureTakesOverAndHandsBack) {
    LogCapture outer;
    qCCritical(lcConfig).noquote() << QStringLiteral("外层一");
    {
        // The block ends the inner capture before the next message. Its warning stays out of the
        // outer one, which holds just the two critical lines, in order.
        LogCapture inner;
        qCWarning(lcConfig).noquote() << QStringLiteral("内层");
        EXPECT_EQ(inner.problems(), QStringList{QStringLiteral("内层")});
    }
    qCCritical(lcConfig).noquote() << QStringLiteral("外层二");
    EXPECT_EQ(outer.lines(QtCriticalMsg), (QStringList{QStringLiteral("外层一"), QStringLiteral("外层二")}));
    EXPECT_EQ(outer.count(QtWarningMsg), 0);
    outer.clear();
    EXPECT_TRUE(outer.empty());
}

}  // namespace
