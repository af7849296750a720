// SPDX-License-Identifier: GPL-3.0-or-later
// A settings or therapy-list write that fails reaches the trainee as a flashed hint, besides
// its log line; memory keeps the change.
#include "engine_harness.h"

#include "support/log_capture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// Puts a directory where the data file is, so its next rewrite fails.
void block_file(const EngineHarness& h, const char* name) {
    const QString path = data_file(h.home.data_dir(), name);
    // mkpath cannot make a directory where a regular file stands, so an existing data file has to
    // go first.
    QFile::remove(path);
    // The inner directory keeps the outer one from being empty, so it cannot be replaced by a
    // rename or removed by a plain rmdir.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/occupied")));
}

TEST(FailedWrites, EachFlashesItsTextWithTheReason) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(CounselingApp&)> act;
        QString hint_start;
        QString log_start;
    };
    // The two texts are listed separately because they may differ: a settings failure is worded
    // differently in the hint and in the log.
    const Case cases[] = {
        {"font preset", CONFIG_FILE, [](CounselingApp& app) { app.set_font_preset(QStringLiteral("大")); },
         QStringLiteral("保存设置失败: "), QStringLiteral("保存配置失败: ")},
        {"therapy added", CUSTOM_THERAPIES_FILE, [](CounselingApp& app) { app.add_custom_therapy(QStringLiteral("叙事疗法")); },
         QStringLiteral("保存自定义流派失败: "), QStringLiteral("保存自定义流派失败: ")},
    };
    for (const Case& c : cases) {
        EngineHarness h;
        h.start();
        // Blocked after start(), so start-up still finds its files and the action is the first
        // write to fail.
        block_file(h, c.file);
        LogCapture log;
        c.act(*h.app);
        const auto flashes = h.view.calls_named(QStringLiteral("flash_hint"));
        ASSERT_EQ(flashes.size(), 1u) << c.name;
        EXPECT_TRUE(flashes[0][0].startsWith(c.hint_start)) << c.name << " " << flashes[0][0].toStdString();
        // A hint no longer than its prefix would mean that the reason was left out.
        EXPECT_GT(flashes[0][0].size(), c.hint_start.size()) << c.name;   // the reason follows
        EXPECT_FALSE(flashes[0][0].contains(QStringLiteral("sk-test-secret"))) << c.name;
        const QStringList errors = log.lines(QtCriticalMsg);
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors[0].startsWith(c.log_start)) << c.name;
    }
}

TEST(FailedWrites, ADeletedTherapyThatCannotBeWrittenIsStillGoneFromTheList) {
    EngineHarness h;
    h.start();
    ASSERT_EQ(h.app->add_custom_therapy(QStringLiteral("叙事疗法")).kind, TherapyListChange::Added);
    EXPECT_EQ(h.view.count(QStringLiteral("flash_hint")), 0);   // a good write says nothing
    // The block comes after the good save, so there is a stored therapy to delete and only the
    // deletion's write fails.
    block_file(h, CUSTOM_THERAPIES_FILE);
    const TherapyListChange change = h.app->delete_custom_therapy(QStringLiteral("叙事疗法"));
    // The kind reports what happened to the list in memory; the failed write is told apart through
    // save_error. A caller has to look at both.
    EXPECT_EQ(change.kind, TherapyListChange::Deleted);
    EXPECT_FALSE(change.save_error.isEmpty());
    EXPECT_FALSE(h.app->all_therapies().contains(QStringLiteral("叙事疗法")));
    const auto flashes = h.view.calls_named(QStringLiteral("flash_hint"));
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_TRUE(flashes[0][0].startsWith(QStringLiteral("保存自定义流派失败: ")));
}

}  // namespace
}  // namespace tessomir::test
