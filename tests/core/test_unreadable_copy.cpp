// SPDX-License-Identifier: GPL-3.0-or-later
// Settings and therapy files that could not be read are kept, like the stores, before the
// program writes them again; the run remembers them for the start-up report.
#include "core/app_config.h"
#include "core/custom_therapies.h"
#include "core/error.h"
#include "core/unreadable_copy.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/temp_home.h"

using tessomir::AppConfig;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Follows a settings or therapy file that cannot be read through loading and the next save.
// Loading notes the path for the report and leaves the disk alone; saving first copies the old
// bytes to a sibling name ending in .unreadable- and a time stamp, then writes the new content. If
// that copy fails, the save fails too. Each test works in its own temporary home, while the list
// of noted files is shared by the whole run.
const QString kConfig = QStringLiteral("counseling_config.json");
const QString kTherapies = QStringLiteral("custom_therapies.json");

// The pattern needs the suffix, so the original file is not counted among its copies.
QStringList copies_of(const TempHome& home, const QString& name) {
    return QDir(home.data_dir()).entryList({name + QStringLiteral(".unreadable-*")}, QDir::Files, QDir::Name);
}

// Compares whole paths, so entries noted for other files do not affect the answer.
bool reported(const QString& path) {
    for (const auto& file : tessomir::take_unreadable_files()) {
        if (file.path == path) return true;
    }
    return false;
}

TEST(UnreadableCopy, SettingsFileThatCouldNotBeReadIsKeptBeforeTheRewrite) {
    // Text that parses but holds a member of the wrong type counts as unreadable too, not just
    // broken JSON.
    const QByteArray cases[] = {
        R"({"deepseek_key": )",                                   // broken
        R"({"baidu_app_id": "9", "font_preset": 3})",             // one member of the wrong type
        R"({"pane_sashes": [1, 2]})",
        R"({"endpoints": "http://127.0.0.1"})",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        TempHome home;
        const QString path = home.write(kConfig, bytes);
        LogCapture log;
        AppConfig config(path, home.key_file());
        EXPECT_TRUE(copies_of(home, kConfig).isEmpty()) << "loading alone copies nothing";
        EXPECT_TRUE(reported(path));
        ASSERT_TRUE(config.save());
        const QStringList copies = copies_of(home, kConfig);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(home.read(copies.first()), bytes);
        EXPECT_TRUE(copies.first().contains(QRegularExpression(QStringLiteral("\\.unreadable-\\d{8}-\\d{6}$"))));
        // The first save replaced the bad content, so a second one has nothing left to keep.
        ASSERT_TRUE(config.save());
        EXPECT_EQ(copies_of(home, kConfig).size(), 1) << "one copy per failed load";
    }
}

TEST(UnreadableCopy, ReadableSettingsAreNeverCopied) {
    TempHome home;
    // The same members as in the failing cases, now with types the loader accepts: a string preset
    // and an object of sashes.
    const QString path = home.write(kConfig, R"({"baidu_app_id": "9", "font_preset": "大", "pane_sashes": {}})");
    AppConfig config(path, home.key_file());
    EXPECT_FALSE(reported(path));
    ASSERT_TRUE(config.save());
    EXPECT_TRUE(copies_of(home, kConfig).isEmpty());
}

TEST(UnreadableCopy, TherapyFileIsKeptAndAnEarlierCopyIsNeverOverwritten) {
    TempHome home;
    const QString path = home.write(kTherapies, R"(["叙事", 3])");
    // Occupies the name the copy would take if the save falls within the same second. If the clock
    // ticks over in between, there is no clash and the checks below still hold.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    home.write(kTherapies + QStringLiteral(".unreadable-") + stamp, "earlier");
    LogCapture log;
    // One number among the names rejects the whole list; "叙事" is not salvaged.
    EXPECT_TRUE(tessomir::load_custom_therapies(path).isEmpty());
    EXPECT_TRUE(reported(path));
    ASSERT_TRUE(tessomir::save_custom_therapies(path, {QStringLiteral("新流派")}));
    EXPECT_EQ(home.read(kTherapies + QStringLiteral(".unreadable-") + stamp), QByteArray("earlier"));
    const QStringList copies = copies_of(home, kTherapies);
    ASSERT_GE(copies.size(), 2);
    bool kept = false;
    // Searches by content because the name chosen on a clash is not fixed here.
    for (const QString& copy : copies) kept = kept || home.read(copy) == QByteArray(R"(["叙事", 3])");
    EXPECT_TRUE(kept);
    EXPECT_EQ(tessomir::load_custom_therapies(path), QStringList{QStringLiteral("新流派")});
}

TEST(UnreadableCopy, AFailedCopyFailsTheSave) {
    // A directory where the settings file should be: it cannot be read, and it cannot be copied.
    TempHome home;
    QDir().mkpath(home.file(kConfig));
    LogCapture log;
    AppConfig config(home.file(kConfig), home.key_file());
    // save() reports the failure by its result, save_or_throw() by an Error. The second attempt
    // must fail as well, so a failed copy does not count as done.
    EXPECT_FALSE(config.save());
    try {
        config.save_or_throw();
        ADD_FAILURE() << "saved over a file that could not be copied";
    } catch (const tessomir::Error& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("无法备份无法读取的文件"))) << e.text().toStdString();
    }
    // The directory is still in place, so neither attempt replaced it with a new settings file.
    EXPECT_TRUE(QFileInfo(home.file(kConfig)).isDir());
}

}  // namespace
