// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app_config.h"
#include "core/credential_seal.h"
#include "core/error.h"
#include "core/json.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/platform_traits.h"
#include "support/temp_home.h"

using tessomir::AppConfig;
using tessomir::Endpoints;
using tessomir::Json;
using tessomir::SecretBox;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Exercises AppConfig on files in a temporary home: what it loads, the text it writes back and
// what it logs when something goes wrong. Many tests save with one AppConfig and build a second on
// the same settings and key paths to see what survived, and also look at the raw bytes, since a
// value can read back correctly and still be stored in the clear. Bad content is expected to leave
// defaults and a warning instead of an exception. The key must not show up in a saved file or a
// log line.
const QString kConfig = QStringLiteral("counseling_config.json");
// Tests search files and messages for this exact text, so it has to be distinctive enough not to
// occur there by chance.
const QString kKey = QStringLiteral("sk-live-7f3a9c2e1b");

// Used for both a missing and an unreadable file, so a load that applied some members before
// failing would be noticed. An empty JSON object does not equal null, so pane_sashes left at null
// fails too.
void expect_defaults(const AppConfig& config) {
    EXPECT_EQ(config.deepseek_key, QString());
    EXPECT_EQ(config.baidu_app_id, QString());
    EXPECT_EQ(config.baidu_api_key, QString());
    EXPECT_EQ(config.baidu_secret_key, QString());
    EXPECT_EQ(config.font_preset, QStringLiteral("中"));
    EXPECT_EQ(config.pane_sashes, Json::object());
    EXPECT_EQ(config.endpoints, Endpoints{});
}

TEST(AppConfig, MissingFileGivesDefaultsSilently) {
    TempHome home;
    LogCapture log;
    AppConfig config(home.file(kConfig), home.key_file());
    expect_defaults(config);
    EXPECT_TRUE(log.empty());
    // Loading alone must not create the file; it appears with the first save.
    EXPECT_FALSE(QFile::exists(home.file(kConfig)));
}

TEST(AppConfig, DefaultSaveIsTheSixKeyLine) {
    TempHome home;
    AppConfig config(home.file(kConfig), home.key_file());
    config.save();
    // Comparing the whole file pins the key order, the spacing, the unescaped UTF-8 and the lack
    // of a final newline. It also shows that empty credentials stay empty strings and that default
    // endpoints are left out.
    EXPECT_EQ(home.read(kConfig),
              QByteArray(R"({"deepseek_key": "", "baidu_app_id": "", "baidu_api_key": "", )"
                         R"("baidu_secret_key": "", "font_preset": "中", "pane_sashes": {}})"));
}

TEST(AppConfig, ReadsKeysIgnoresUnknownOnesAndTreatsNullSashesAsEmpty) {
    TempHome home;
    // The keys are deliberately out of the saved order, one is unknown and baidu_api_key is
    // absent. None of this, nor the null, may cause a log line.
    home.write(kConfig, R"({"theme": "dark", "baidu_app_id": "12345", "font_preset": "特大",)"
                        R"( "pane_sashes": null, "deepseek_key": "legacy"})");
    LogCapture log;
    AppConfig config(home.file(kConfig), home.key_file());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(config.baidu_app_id, QStringLiteral("12345"));
    EXPECT_EQ(config.font_preset, QStringLiteral("特大"));
    EXPECT_EQ(config.pane_sashes, Json::object());
    EXPECT_EQ(config.deepseek_key, QStringLiteral("legacy"));
    EXPECT_EQ(config.baidu_api_key, QString());   // missing key: default

    // These names are not in alphabetical order, so the check on the file's ending also proves
    // that members keep the order in which they were inserted.
    config.pane_sashes = Json{{"main", 700}, {"chat", 500}, {"supervisor", 300}};
    config.save();
    const QByteArray written = home.read(kConfig);
    // Unknown members are not carried over: the save writes only what AppConfig knows.
    EXPECT_FALSE(written.contains("theme"));
    EXPECT_TRUE(written.endsWith(R"("font_preset": "特大", "pane_sashes": {"main": 700, "chat": 500, "supervisor": 300}})"));
}

TEST(AppConfig, CredentialsAreNeverWrittenInTheClear) {
    TempHome home;
    {
        AppConfig config(home.file(kConfig), home.key_file());
        config.deepseek_key = kKey;
        config.baidu_api_key = QStringLiteral("baidu-api-секрет");
        config.baidu_secret_key = QStringLiteral("百度密钥");
        config.baidu_app_id = QStringLiteral("98765");
        config.save();
    }
    const QByteArray written = home.read(kConfig);
    // The searches use UTF-8 bytes because that is how the file stores text; the Cyrillic and
    // Chinese values cover secrets outside ASCII.
    EXPECT_FALSE(written.contains(kKey.toUtf8()));
    EXPECT_FALSE(written.contains(QStringLiteral("baidu-api-секрет").toUtf8()));
    EXPECT_FALSE(written.contains(QStringLiteral("百度密钥").toUtf8()));
    // The app id is not treated as a credential and stays readable. Finding it also proves that
    // the file was written, without which the three negative checks would pass on an empty file.
    EXPECT_TRUE(written.contains(R"("baidu_app_id": "98765")"));
    const Json object = Json::parse(written.toStdString());
    // Absence of the clear text is not enough, as a dropped value would pass too; each stored
    // string must be recognised as protected.
    for (const char* key : {"deepseek_key", "baidu_api_key", "baidu_secret_key"}) {
        EXPECT_TRUE(SecretBox::is_protected(QString::fromStdString(object[key].get<std::string>()))) << key;
    }

    LogCapture log;
    AppConfig reread(home.file(kConfig), home.key_file());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(reread.deepseek_key, kKey);
    EXPECT_EQ(reread.baidu_api_key, QStringLiteral("baidu-api-секрет"));
    EXPECT_EQ(reread.baidu_secret_key, QStringLiteral("百度密钥"));
}

TEST(AppConfig, LegacyClearKeyIsReadThenProtectedAtTheNextSave) {
    TempHome home;
    home.write(kConfig, QByteArray(R"({"deepseek_key": ")") + kKey.toUtf8() + R"("})");
    AppConfig config(home.file(kConfig), home.key_file());
    EXPECT_EQ(config.deepseek_key, kKey);
    config.save();
    // The file is inspected only after save() here. LegacyClearKeyIsProtectedAtOnceWhenRead covers
    // its state straight after loading.
    EXPECT_FALSE(home.read(kConfig).contains(kKey.toUtf8()));
    AppConfig reread(home.file(kConfig), home.key_file());
    EXPECT_EQ(reread.deepseek_key, kKey);
}

TEST(AppConfig, UndecryptableKeyReadsEmptyWithOneWarningAndNoSecret) {
    // The test swaps one key file for another, which means nothing where the seal does not use
    // one.
    if (!tessomir::test::seal_has_key_file()) GTEST_SKIP() << tessomir::test::kNoKeyFile;
    TempHome home;
    {
        AppConfig config(home.file(kConfig), home.key_file());
        config.deepseek_key = kKey;
        config.baidu_app_id = QStringLiteral("42");
        config.save();
    }
    // The protected text is kept so that the warning can be checked for it as well as for the
    // clear key.
    const QString stored = QString::fromStdString(
        Json::parse(home.read(kConfig).toStdString())["deepseek_key"].get<std::string>());
    LogCapture log;
    // Another user's key file cannot open the value.
    AppConfig other(home.file(kConfig), home.file(QStringLiteral("other/secret.key")));
    EXPECT_EQ(other.deepseek_key, QString());
    // Only the value that cannot be opened is lost; its neighbours still load.
    EXPECT_EQ(other.baidu_app_id, QStringLiteral("42"));
    const QStringList warnings = log.lines(QtWarningMsg);
    // An assertion that stops the test, because warnings[0] is read below.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(log.problems().size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("加载配置失败: ")));
    EXPECT_FALSE(warnings[0].contains(kKey));
    EXPECT_FALSE(warnings[0].contains(stored));
}

// One malformed settings file. The name goes into the failure trace, and the bytes are raw because
// one case is not valid UTF-8.
struct BadFile {
    const char* name;
    QByteArray bytes;
};

TEST(AppConfig, UnreadableFileWarnsAndKeepsDefaults) {
    // The cases break at different points: valid JSON that is not an object, text that ends before
    // a value, a byte that cannot occur in UTF-8, and no content at all. An empty file warns,
    // whereas a missing one is silent.
    const BadFile cases[] = {
        {"not_an_object", R"(["deepseek_key", "x"])"},
        {"broken_json", R"({"deepseek_key": )"},
        {"invalid_utf8", QByteArray("{\"font_preset\": \"\xff\"}")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so that no file from the previous one remains.
        TempHome home;
        home.write(kConfig, c.bytes);
        LogCapture log;
        AppConfig config(home.file(kConfig), home.key_file());
        expect_defaults(config);
        const QStringList warnings = log.lines(QtWarningMsg);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(log.problems().size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("加载配置失败: ")));
        EXPECT_EQ(home.read(kConfig), c.bytes);   // loading never rewrites
    }
}

TEST(AppConfig, MemberOfTheWrongTypeFallsBackAloneWithAWarning) {
    TempHome home;
    // Two members have the wrong type, a number for a string and an array for an object, hence
    // exactly two warnings. Unlike these, a null pane_sashes is accepted silently.
    home.write(kConfig, R"({"baidu_app_id": "777", "font_preset": 3, "pane_sashes": [1]})");
    LogCapture log;
    AppConfig config(home.file(kConfig), home.key_file());
    EXPECT_EQ(config.baidu_app_id, QStringLiteral("777"));
    EXPECT_EQ(config.font_preset, QStringLiteral("中"));
    EXPECT_EQ(config.pane_sashes, Json::object());
    EXPECT_EQ(log.count(QtWarningMsg), 2);
}

TEST(AppConfig, EndpointsAreReadKeptAndWrittenOnlyWhenChanged) {
    TempHome home;
    home.write(kConfig, R"({"font_preset": "大", "endpoints": {"deepseek": "http://127.0.0.1:8123", "chat_model": "test-model"}})");
    AppConfig config(home.file(kConfig), home.key_file());
    EXPECT_EQ(config.endpoints.deepseek, QStringLiteral("http://127.0.0.1:8123"));
    EXPECT_EQ(config.endpoints.chat_model, QStringLiteral("test-model"));
    // An endpoint the file does not name keeps its built-in default.
    EXPECT_EQ(config.endpoints.baidu_tts, Endpoints{}.baidu_tts);

    config.save();
    // Only the two endpoints that differ from the defaults are written, so baidu_tts is absent
    // from the object.
    EXPECT_TRUE(home.read(kConfig).endsWith(
        R"("pane_sashes": {}, "endpoints": {"deepseek": "http://127.0.0.1:8123", "chat_model": "test-model"}})"));
    AppConfig reread(home.file(kConfig), home.key_file());
    EXPECT_EQ(reread.endpoints, config.endpoints);

    // With everything back at the defaults, the whole endpoints member disappears from the file.
    reread.endpoints = Endpoints{};
    reread.save();
    EXPECT_FALSE(home.read(kConfig).contains("endpoints"));
}

TEST(AppConfig, FailedSaveLogsAndIsNotPassedOn) {
    TempHome home;
    // The directory in this path does not exist, and save() is expected to fail instead of
    // creating it.
    AppConfig config(home.file(QStringLiteral("missing/") + kConfig), home.key_file());
    config.deepseek_key = kKey;
    LogCapture log;
    EXPECT_NO_THROW(config.save());
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("保存配置失败: ")));
    EXPECT_FALSE(errors[0].contains(kKey));
}

}  // namespace

namespace {

// A damaged key file: the values it protected are lost and named, new keys can be stored.
TEST(AppConfigKeys, DamagedKeyFileNamesTheLostKeysAndKeysCanBeStoredAgain) {
    if (!tessomir::test::seal_has_key_file()) GTEST_SKIP() << tessomir::test::kNoKeyFile;
    TempHome home;
    {
        AppConfig config(home.file(kConfig), home.key_file());
        config.deepseek_key = kKey;
        config.baidu_api_key = QStringLiteral("baidu-api");
        ASSERT_TRUE(config.save());
    }
    QFile::resize(home.key_file(), 0);   // e.g. a full disk at some earlier write
    LogCapture log;
    AppConfig config(home.file(kConfig), home.key_file());
    EXPECT_EQ(config.deepseek_key, QString());
    // baidu_secret_key was never set, so it is not listed: an empty value does not count as lost.
    // The order matters in this comparison.
    EXPECT_EQ(config.undecryptable_keys(), (QStringList{QStringLiteral("deepseek_key"), QStringLiteral("baidu_api_key")}));
    config.deepseek_key = QStringLiteral("sk-again");
    // The emptied key file must not block new credentials: this save has to succeed without an
    // error line.
    EXPECT_TRUE(config.save());
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());
    AppConfig reread(home.file(kConfig), home.key_file());
    EXPECT_EQ(reread.deepseek_key, QStringLiteral("sk-again"));
    // The lost baidu_api_key is no longer reported either, so the save left nothing behind that
    // the current key file cannot open.
    EXPECT_TRUE(reread.undecryptable_keys().isEmpty());
}

TEST(AppConfigKeys, SaveOrThrowPassesTheFailureOnAndSaveReportsIt) {
    TempHome home;
    AppConfig config(home.file(QStringLiteral("missing/") + kConfig), home.key_file());
    config.deepseek_key = kKey;
    LogCapture log;
    EXPECT_FALSE(config.save());
    try {
        config.save_or_throw();
        // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
        // the handler below cannot swallow it.
        ADD_FAILURE() << "a failed save was not passed on";
    } catch (const tessomir::Error& e) {
        EXPECT_FALSE(e.text().isEmpty());
        EXPECT_FALSE(e.text().contains(kKey));
    }
    EXPECT_EQ(log.lines(QtCriticalMsg).size(), 2);   // one error line per failed save
}

TEST(AppConfigKeys, SettingsFileIsPrivateToItsOwner) {
    if (!tessomir::test::has_mode_bits()) GTEST_SKIP() << tessomir::test::kNoModeBits;
    TempHome home;
    AppConfig config(home.file(kConfig), home.key_file());
    config.deepseek_key = kKey;
    ASSERT_TRUE(config.save());
    // Read and write bits of group and others; masking with them ignores the owner's bits and the
    // execute bits.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFileInfo(home.file(kConfig)).permissions() & others, 0);
    // A file an earlier version left world-readable is made private at the next save.
    QFile::setPermissions(home.file(kConfig), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(config.save());
    EXPECT_EQ(QFileInfo(home.file(kConfig)).permissions() & others, 0);
}

TEST(AppConfigKeys, LegacyClearKeyIsProtectedAtOnceWhenRead) {
    TempHome home;
    home.write(kConfig, QByteArray(R"({"deepseek_key": ")") + kKey.toUtf8() + R"(", "baidu_app_id": "5"})");
    AppConfig config(home.file(kConfig), home.key_file());
    EXPECT_EQ(config.deepseek_key, kKey);
    // Read before any save() call: loading itself must have rewritten the file.
    const QByteArray written = home.read(kConfig);
    EXPECT_FALSE(written.contains(kKey.toUtf8()));
    // The prefix has to follow the opening quote directly, which shows a sealed value in place of
    // the clear one.
    EXPECT_TRUE(written.contains((QStringLiteral("\"deepseek_key\": \"") + tessomir::credential_seal::prefix()).toUtf8()));
    EXPECT_TRUE(written.contains("\"baidu_app_id\": \"5\""));
    // Already protected: loading again writes nothing.
    AppConfig again(home.file(kConfig), home.key_file());
    EXPECT_EQ(again.deepseek_key, kKey);
    // Identical bytes show that the second load did not seal the value anew.
    EXPECT_EQ(home.read(kConfig), written);
}

}  // namespace

namespace {

TEST(AppConfig, LeadingByteOrderMarkOfAValueIsKept) {
    TempHome home;
    // U+FEFF at the start of text is easily taken for an encoding mark and stripped by a decoder;
    // here it is part of the value and must survive.
    const QString bom(QChar(0xFEFF));
    {
        AppConfig config(home.file(kConfig), home.key_file());
        config.baidu_app_id = bom + QStringLiteral("12345");
        config.font_preset = bom + QStringLiteral("大");
        config.deepseek_key = bom + kKey;   // through the credential box too
        config.save();
    }
    // U+FEFF is EF BB BF in UTF-8. The literal is split after \xBF because a hex escape takes in
    // every hex digit that follows, so the digits 12345 would become part of it.
    EXPECT_TRUE(home.read(kConfig).contains("\"baidu_app_id\": \"\xEF\xBB\xBF" "12345\""));
    AppConfig again(home.file(kConfig), home.key_file());
    EXPECT_EQ(again.baidu_app_id, bom + QStringLiteral("12345"));
    EXPECT_EQ(again.font_preset, bom + QStringLiteral("大"));
    EXPECT_EQ(again.deepseek_key, bom + kKey);
}

}  // namespace
