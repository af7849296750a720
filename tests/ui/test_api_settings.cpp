// The API settings dialog: masked entries, trimming, protected keys on disk, re-init, box.
#include "test_dialog_support.h"

#include "core/app_config.h"
#include "support/temp_home.h"
#include "ui/dialogs/api_settings_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

using ui::ApiSettingsDialog;

class ApiSettings : public ::testing::Test {
protected:
    ApiSettings() : config(home.file(QStringLiteral("counseling_config.json")), home.key_file()) {}
    test::TempHome home;
    AppConfig config;
    test::ScriptedBoxes boxes;
};

TEST_F(ApiSettings, EntriesShowTheSettingsWithKeysMasked) {
    config.deepseek_key = QStringLiteral("sk-old");
    config.baidu_app_id = QStringLiteral("118000");
    ApiSettingsDialog d(nullptr, config, {}, boxes);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("API 设置"));
    const QLineEdit::EchoMode modes[] = {QLineEdit::Password, QLineEdit::Normal, QLineEdit::Password,
                                         QLineEdit::Password};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(d.entry(row)->echoMode(), modes[row]) << row;
    EXPECT_EQ(d.entry(0)->text(), QStringLiteral("sk-old"));
    EXPECT_EQ(d.entry(1)->text(), QStringLiteral("118000"));
    EXPECT_EQ(d.entry(0)->displayText(), QStringLiteral("******"));
}

TEST_F(ApiSettings, SavingTrimsStoresProtectedKeysReinitialisesAndConfirms) {
    const QString deepseek = QStringLiteral("sk-5EcReT-deepseek");
    const QString baidu_secret = QStringLiteral("baidu-5EcReT-secret");
    QStringList order;
    ApiSettingsDialog d(nullptr, config, [&] {
        order << QStringLiteral("reinit");
        // The services are made from the saved, trimmed values, after the file was written.
        EXPECT_EQ(config.deepseek_key, deepseek);
        EXPECT_TRUE(QFile::exists(config.path()));
    }, boxes);
    d.show();
    QTest::keyClicks(d.entry(0), QStringLiteral("  ") + deepseek + QStringLiteral(" \t"));
    QTest::keyClicks(d.entry(1), QStringLiteral(" 118000 "));
    QTest::keyClicks(d.entry(2), QStringLiteral(" api-key "));
    QTest::keyClicks(d.entry(3), baidu_secret + QStringLiteral("  "));
    QTest::mouseClick(d.save_button(), Qt::LeftButton);

    EXPECT_EQ(order, QStringList{QStringLiteral("reinit")});
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("成功"), QStringLiteral("API 配置已保存")));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(config.baidu_app_id, QStringLiteral("118000"));
    EXPECT_EQ(config.baidu_api_key, QStringLiteral("api-key"));
    EXPECT_EQ(config.baidu_secret_key, baidu_secret);

    const QByteArray file = home.read(QStringLiteral("counseling_config.json"));
    EXPECT_FALSE(file.contains(deepseek.toUtf8()));
    EXPECT_FALSE(file.contains(baidu_secret.toUtf8()));
    AppConfig reread(config.path(), home.key_file());
    EXPECT_EQ(reread.deepseek_key, deepseek);
    EXPECT_EQ(reread.baidu_secret_key, baidu_secret);
    EXPECT_EQ(reread.baidu_app_id, QStringLiteral("118000"));
}

TEST_F(ApiSettings, ClosingWithoutSaveDiscardsTheEntries) {
    config.deepseek_key = QStringLiteral("sk-keep");
    bool reinit = false;
    ApiSettingsDialog d(nullptr, config, [&] { reinit = true; }, boxes);
    d.show();
    d.entry(0)->setText(QStringLiteral("sk-new"));
    d.reject();
    EXPECT_EQ(config.deepseek_key, QStringLiteral("sk-keep"));
    EXPECT_FALSE(reinit);
    EXPECT_FALSE(QFile::exists(config.path()));
}

}  // namespace
}  // namespace tessomir
