// SPDX-License-Identifier: GPL-3.0-or-later
// After start-up the user is told once what could not be read: data files (and where their
// copies go) in one box, stored keys that must be entered again in another.
#include "engine/startup_notices.h"

#include <gtest/gtest.h>

#include "engine_harness.h"
#include "support/test_context.h"
#include "support/log_capture.h"
#include "support/platform_traits.h"

namespace tessomir::test {
namespace {

// Each test prepares what start-up will find, or calls a text function directly, then checks the
// resulting wording. In the start-up tests the app runs against a temporary home and a recording
// view. The warning is queued during start-up and appears only when the harness settles, so a
// check made before settling sees no box. One box names the files that could not be read, and a
// later one names the keys to enter again.
TEST(StartupNotices, UnreadableDataFilesAreNamedInOneBoxAfterTheWindowIsBuilt) {
    EngineHarness h;
    h.home.write(QString::fromLatin1(CLIENTS_FILE), "[{\"name\": ");
    // This content is valid JSON, while the one above is cut off. Both must be reported, so being
    // well formed is not enough.
    h.home.write(QString::fromLatin1(CUSTOM_THERAPIES_FILE), "[[[[[[1]]]]]]");
    LogCapture log;
    h.start();
    EXPECT_EQ(h.view.count(QStringLiteral("show_warning")), 0) << "not before the window shows";
    h.settle();
    const auto boxes = h.view.calls_named(QStringLiteral("show_warning"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].value(0), QStringLiteral("数据文件无法读取"));
    const QString text = boxes[0].value(1);
    EXPECT_TRUE(text.contains(h.home.file(QString::fromLatin1(CLIENTS_FILE)))) << text.toStdString();
    EXPECT_TRUE(text.contains(h.home.file(QString::fromLatin1(CUSTOM_THERAPIES_FILE)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("clients.json.unreadable-日期-时间"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE))) << "a missing file is no fault";
    // Recorded calls carry their arguments after a bar, so a call is found by how its text starts.
    const auto first = [&](const QString& name) {
        for (qsizetype i = 0; i < h.view.calls.size(); ++i)
            if (h.view.calls[i].startsWith(name)) return i;
        return qsizetype(-1);
    };
    EXPECT_LT(first(QStringLiteral("create_widgets")), first(QStringLiteral("show_warning")));

    // The first app is destroyed and the log emptied before the second start, so the count below
    // belongs to the second run alone.
    h.app.reset();
    h.view.clear_log();
    h.start();
    h.settle();
    EXPECT_EQ(h.view.count(QStringLiteral("show_warning")), 0) << "told once per run";
}

TEST(StartupNotices, KeysTheKeyFileNoLongerOpensAreNamedForReentry) {
    if (!test::seal_has_key_file()) GTEST_SKIP() << test::kNoKeyFile;
    EngineHarness h;
    {
        // The keys are saved while the key file is still intact. The block ends the config object
        // before the file is damaged and the app reads it.
        AppConfig config(data_file(h.home.data_dir(), CONFIG_FILE), h.home.key_file());
        config.baidu_api_key = QStringLiteral("baidu-api");
        config.baidu_secret_key = QStringLiteral("baidu-secret");
        ASSERT_TRUE(config.save());
    }
    QFile::resize(h.home.key_file(), 5);   // damaged
    LogCapture log;
    // The app is built by hand here, because the context's audio probe has to be replaced before
    // construction.
    AppContext context = test_context(h.home);
    context.audio_probe = [] { return AudioCaptureStatus::LibraryMissing; };
    h.app = std::make_unique<CounselingApp>(h.view, h.scheduler, h.pool, std::move(context));
    h.settle();
    const auto boxes = h.view.calls_named(QStringLiteral("show_warning"));
    ASSERT_EQ(boxes.size(), 2u) << "the settings file, then the keys";
    EXPECT_EQ(boxes[1].value(0), QStringLiteral("密钥需要重新填写"));
    const QString text = boxes[1].value(1);
    EXPECT_TRUE(text.contains(QStringLiteral("百度 API Key")));
    EXPECT_TRUE(text.contains(QStringLiteral("百度 Secret Key")));
    // This key was never saved, so it must not be listed. The next check keeps a stored value
    // itself out of the box.
    EXPECT_FALSE(text.contains(QStringLiteral("DeepSeek")));
    EXPECT_FALSE(text.contains(QStringLiteral("baidu-secret")));
}

TEST(StartupNotices, TextsAreEmptyWhenThereIsNothingToSay) {
    EXPECT_EQ(unreadable_files_text({}), QString());
    EXPECT_EQ(undecryptable_keys_text({}), QString());
    EXPECT_EQ(undecryptable_keys_text({QStringLiteral("deepseek_key")}),
              QStringLiteral("以下已保存的密钥无法解密（密钥文件已损坏或已更换），请在 API 设置中重新填写：\n\nDeepSeek API Key"));
}

}  // namespace
}  // namespace tessomir::test
