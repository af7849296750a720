// SPDX-License-Identifier: GPL-3.0-or-later
// The settings' service keys under DPAPI: protected for this user on save, opened on load; a
// value sealed under another key reads empty with the warning, and nothing else is lost.
#include "core/app_config.h"
#include "core/file_io.h"
#include "core/unreadable_copy.h"

#include <QDir>
#include <gtest/gtest.h>

#include <windows.h>
#include <dpapi.h>

#include "support/log_capture.h"
#include "support/temp_home.h"

namespace tessomir {
namespace {

// A DPAPI blob this user made, but bound to an entropy the program never gives: it opens only
// with that entropy, as a blob of another program or another key would not open at all.
QString sealed_under_other_key(const QByteArray& plain) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.constData()))};
    QByteArray salt("another key");
    DATA_BLOB entropy{static_cast<DWORD>(salt.size()), reinterpret_cast<BYTE*>(salt.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"other", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
    const QByteArray blob(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return QStringLiteral("dpapi:") + QString::fromLatin1(blob.toBase64());
}

TEST(DpapiSettings, KeysAreStoredSealedAndReadBack) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("counseling_config.json"));
    {
        AppConfig config(path, home.key_file());
        config.deepseek_key = QStringLiteral("sk-deepseek-密钥");
        config.baidu_api_key = QStringLiteral("baidu-api");
        config.baidu_secret_key = QStringLiteral("baidu-secret");
        config.baidu_app_id = QStringLiteral("12345");
        ASSERT_TRUE(config.save());
    }
    const QByteArray file = read_file(path);
    for (const char* secret : {"sk-deepseek-密钥", "baidu-api", "baidu-secret"}) {
        EXPECT_FALSE(file.contains(secret)) << secret;
    }
    EXPECT_EQ(file.count("\"dpapi:"), 3) << file.toStdString();
    EXPECT_TRUE(file.contains("\"baidu_app_id\": \"12345\""));

    AppConfig again(path, home.key_file());
    EXPECT_EQ(again.deepseek_key, QStringLiteral("sk-deepseek-密钥"));
    EXPECT_EQ(again.baidu_api_key, QStringLiteral("baidu-api"));
    EXPECT_EQ(again.baidu_secret_key, QStringLiteral("baidu-secret"));
    EXPECT_TRUE(again.undecryptable_keys().isEmpty());
    EXPECT_FALSE(QFile::exists(home.key_file()));   // DPAPI keeps the key
}

TEST(DpapiSettings, AValueSealedUnderAnotherKeyReadsEmptyAndNothingElseIsLost) {
    test::TempHome home;
    const QString other = sealed_under_other_key("sk-of-someone-else");
    ASSERT_FALSE(other.isEmpty());
    QString ours;
    {
        AppConfig config(home.file(QStringLiteral("seed.json")), home.key_file());
        config.baidu_api_key = QStringLiteral("baidu-api");
        ASSERT_TRUE(config.save());
        ours = QString::fromUtf8(parse_json(read_file(config.path()))["baidu_api_key"].get<std::string>());
    }
    const QString line = QStringLiteral(
        R"({"deepseek_key": "%1", "baidu_app_id": "12345", "baidu_api_key": "%2", "baidu_secret_key": "", )"
        R"("font_preset": "大", "pane_sashes": {"main": 640}, "endpoints": {"deepseek": "http://127.0.0.1:8080"}})")
                             .arg(other, ours);
    const QString path = home.write(QStringLiteral("counseling_config.json"), line.toUtf8());
    take_unreadable_files();

    test::LogCapture log;
    AppConfig config(path, home.key_file());
    EXPECT_EQ(config.deepseek_key, QString());
    EXPECT_EQ(config.undecryptable_keys(), QStringList{QStringLiteral("deepseek_key")});
    EXPECT_EQ(log.problems(), QStringList{QStringLiteral("加载配置失败: 无法解密 \"deepseek_key\"，请重新填写")});
    // Everything else as it was.
    EXPECT_EQ(config.baidu_api_key, QStringLiteral("baidu-api"));
    EXPECT_EQ(config.baidu_app_id, QStringLiteral("12345"));
    EXPECT_EQ(config.font_preset, QStringLiteral("大"));
    EXPECT_EQ(config.pane_sashes["main"], 640);
    EXPECT_EQ(config.endpoints.deepseek, QStringLiteral("http://127.0.0.1:8080"));

    // The next save keeps the unopenable value in a copy of the file, not nowhere.
    config.deepseek_key = QStringLiteral("sk-new");
    ASSERT_TRUE(config.save());
    const auto noted = take_unreadable_files();
    ASSERT_EQ(noted.size(), 1u);
    const QStringList copies =
        QDir(home.data_dir()).entryList({QStringLiteral("counseling_config.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(read_file(QDir(home.data_dir()).filePath(copies[0])), line.toUtf8());
    EXPECT_EQ(AppConfig(path, home.key_file()).deepseek_key, QStringLiteral("sk-new"));
}

}  // namespace
}  // namespace tessomir
