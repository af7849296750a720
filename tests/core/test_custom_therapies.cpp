// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/custom_therapies.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/temp_home.h"

using tessomir::load_custom_therapies;
using tessomir::save_custom_therapies;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Checks that a list of therapy names survives a save and a load, and that failures come back as
// plain results plus one log line. Loading answers a bad file with an empty list and a warning;
// saving answers a failed write with false and an error. A missing file counts as an empty list
// and logs nothing.
const QString kFile = QStringLiteral("custom_therapies.json");

TEST(CustomTherapies, RoundTripInThePrettyFormat) {
    TempHome home;
    LogCapture log;
    EXPECT_TRUE(load_custom_therapies(home.file(kFile)).isEmpty());
    EXPECT_TRUE(log.empty());

    const QStringList therapies = {QStringLiteral("焦点解决"), QStringLiteral("叙事疗法")};
    EXPECT_TRUE(save_custom_therapies(home.file(kFile), therapies));
    EXPECT_EQ(home.read(kFile), QByteArray("[\n  \"焦点解决\",\n  \"叙事疗法\"\n]"));
    EXPECT_EQ(load_custom_therapies(home.file(kFile)), therapies);

    EXPECT_TRUE(save_custom_therapies(home.file(kFile), {}));
    EXPECT_EQ(home.read(kFile), QByteArray("[]"));
    EXPECT_TRUE(log.empty());
}

TEST(CustomTherapies, BadShapesWarnAndGiveAnEmptyList) {
    // One wrong element rejects the whole list, so the valid name beside 3 or null is not
    // returned. The last case is an existing file of zero bytes, which warns although a missing
    // file does not.
    const QByteArray cases[] = {
        R"({"a": "焦点解决"})",
        R"(["焦点解决", 3])",
        R"(["焦点解决", null])",
        "[\"\xff\"]",
        "",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        TempHome home;
        home.write(kFile, bytes);
        LogCapture log;
        EXPECT_TRUE(load_custom_therapies(home.file(kFile)).isEmpty());
        const QStringList warnings = log.lines(QtWarningMsg);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(log.problems().size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("加载自定义流派失败: ")));
    }
}

TEST(CustomTherapies, FailedSaveLogsAndReportsFalse) {
    TempHome home;
    LogCapture log;
    // The directory `missing` does not exist and saving does not create it.
    EXPECT_FALSE(save_custom_therapies(home.file(QStringLiteral("missing/") + kFile), {QStringLiteral("x")}));
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("保存自定义流派失败: ")));
}

}  // namespace
