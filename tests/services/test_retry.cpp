// SPDX-License-Identifier: GPL-3.0-or-later
// The retry policy on its own: attempts, delays handed to the sleeper, log lines, rethrow.
#include "services/retry.h"
#include "support/fake_chat_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessomir {
namespace {

// Runs a scripted operation through retry_with_backoff and checks what comes out: the answer or
// the exception, the delays recorded by the sleeper and the captured log lines. The operation
// counts its own calls, and that count goes into the exception text, so a message such as "boom 3"
// tells which attempt it came from. The tests read the counter from their local object afterwards,
// which requires the retry code to call that very object and not a copy.
struct Boom : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fails the first `failures` calls with "boom {n}", then answers.
struct FlakyOperation {
    int failures;
    int calls = 0;
    QString operator()() {
        ++calls;
        if (calls <= failures) throw Boom("boom " + std::to_string(calls));
        return QStringLiteral("answer");
    }
};

// Rounds as the expected log text does, so a recorded delay of 1.46 is looked for as "1.5".
QString one_decimal(double seconds) { return QString::number(seconds, 'f', 1); }

TEST(RetryWithBackoff, FirstSuccessReturnsAtOnceWithoutLogOrDelay) {
    test::LogCapture log;
    test::RecordingSleeper sleeper;
    FlakyOperation op{0};
    EXPECT_EQ(retry_with_backoff(QStringLiteral("chat"), op, sleeper.sleeper()), QStringLiteral("answer"));
    EXPECT_EQ(op.calls, 1);
    EXPECT_TRUE(sleeper.seconds().empty());
    EXPECT_TRUE(log.empty());
}

// The delays are checked as ranges because the exact values are not fixed: the first lies in [1,
// 2) and the second in [2, 3). The expected warnings are therefore built from the recorded delays.
TEST(RetryWithBackoff, TwoFailuresThenSuccessWaitsExponentiallyAndWarnsTwice) {
    test::LogCapture log;
    test::RecordingSleeper sleeper;
    FlakyOperation op{2};
    EXPECT_EQ(retry_with_backoff(QStringLiteral("chat"), op, sleeper.sleeper()), QStringLiteral("answer"));
    EXPECT_EQ(op.calls, 3);

    const auto delays = sleeper.seconds();
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_GE(delays[0], 1.0);
    EXPECT_LT(delays[0], 2.0);
    EXPECT_GE(delays[1], 2.0);
    EXPECT_LT(delays[1], 3.0);

    EXPECT_EQ(log.lines(QtWarningMsg),
              QStringList({QStringLiteral("chat 第 1 次失败，%1s 后重试: boom 1").arg(one_decimal(delays[0])),
                           QStringLiteral("chat 第 2 次失败，%1s 后重试: boom 2").arg(one_decimal(delays[1]))}));
    EXPECT_EQ(log.count(QtCriticalMsg), 0);
    for (const auto& line : log.all()) EXPECT_EQ(line.category, QStringLiteral("tessomir.services.ai"));
}

TEST(RetryWithBackoff, LastFailureIsLoggedAndRethrownUnchanged) {
    test::LogCapture log;
    test::RecordingSleeper sleeper;
    FlakyOperation op{99};
    try {
        retry_with_backoff(QStringLiteral("chat"), op, sleeper.sleeper());
        FAIL() << "no failure passed on";
    } catch (const Boom& e) {
        // The third call is the last with the default number of attempts. Catching Boom also
        // checks that the type survives, since another exception type would escape this handler.
        EXPECT_STREQ(e.what(), "boom 3");
    }
    EXPECT_EQ(op.calls, 3);
    EXPECT_EQ(sleeper.seconds().size(), 2u);  // no delay after the last attempt
    EXPECT_EQ(log.count(QtWarningMsg), 2);
    EXPECT_EQ(log.lines(QtCriticalMsg), QStringList{QStringLiteral("chat 多次重试失败: boom 3")});
}

TEST(RetryWithBackoff, MaxRetriesSetsTheNumberOfAttempts) {
    struct Case {
        int max_retries;
        int expected_calls;
    };
    // The last case shows that a limit of 0 still makes one attempt.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{5, 5}, Case{0, 1}}) {
        SCOPED_TRACE(c.max_retries);
        test::LogCapture log;
        test::RecordingSleeper sleeper;
        FlakyOperation op{99};
        EXPECT_THROW(retry_with_backoff(QStringLiteral("op"), op, sleeper.sleeper(), c.max_retries), Boom);
        EXPECT_EQ(op.calls, c.expected_calls);
        // The final failure is logged as critical instead of as a warning, so 5 attempts give 4
        // warnings and a single attempt gives none.
        EXPECT_EQ(log.count(QtWarningMsg), c.expected_calls - 1);
        EXPECT_EQ(log.count(QtCriticalMsg), 1);
        const auto delays = sleeper.seconds();
        // Delay k must lie in [2^k, 2^k + 1), so the fourth one (k = 3) is at least 8 and below 9
        // seconds.
        for (size_t k = 0; k < delays.size(); ++k) {
            EXPECT_GE(delays[k], double(1 << k));
            EXPECT_LT(delays[k], double(1 << k) + 1.0);
        }
    }
}

}  // namespace
}  // namespace tessomir
