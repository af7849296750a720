// SPDX-License-Identifier: GPL-3.0-or-later
// Nesting limit of every JSON reader: counted on the raw bytes, so no deep tree is ever built.
#include "core/app_config.h"
#include "core/custom_therapies.h"
#include "core/json_depth.h"
#include "core/error.h"
#include "core/json.h"
#include "core/stores.h"

#include <QDir>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/temp_home.h"

using tessomir::Error;
using tessomir::json_nesting_depth;
using tessomir::kMaxJsonDepth;
using tessomir::parse_json;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Runs bracket sequences of known depth through json_nesting_depth and parse_json, then puts
// equally deep files in front of the client and session stores, the settings and the therapy
// loader. nested() writes every opener before the closers, so its depth equals levels and its size
// is twice that. The file tests start a LogCapture before loading, because a refused file shows up
// as a log line and as empty or default contents, not as an exception.
QByteArray nested(int levels, char open = '[', char close = ']') {
    return QByteArray(levels, open) + QByteArray(levels, close);
}

// The limit of 1000 lies far above any depth in the table, so the count comes back exact instead
// of being cut off.
int depth_of(const QByteArray& bytes) {
    return json_nesting_depth(bytes.constData(), static_cast<std::size_t>(bytes.size()), 1000);
}

TEST(JsonDepth, CountsBracketsOutsideStringsOnly) {
    struct Case {
        const char* bytes;
        int depth;
    };
    // In the third row the object, its array, the inner object and its empty array make 4. In the
    // fifth, the two strings hide their brackets, leaving the outer array, the second array and
    // [0], which gives 3.
    const Case cases[] = {
        {"1", 0},
        {"[]", 1},
        {"{\"a\": [1, {\"b\": []}]}", 4},
        {"[\"[[[[{{{{\"]", 1},
        {"[\"\\\"[[[\", [\"\\\\\", [0]]]", 3},   // an escaped quote does not end the string; \\ does
        {"[][][][]", 1},
        {"]]]]]][", 1},                            // stray closers never go below zero
        {"\"[[[", 0},                              // an unterminated string swallows the rest
    };
    for (const auto& c : cases) {
        EXPECT_EQ(depth_of(QByteArray(c.bytes)), c.depth) << c.bytes;
    }
}

TEST(JsonDepth, StopsCountingPastTheLimit) {
    const QByteArray deep = nested(1000000);
    // Past the limit the result is limit + 1, here 257 for a million levels. A value above the
    // limit therefore means "too deep" and is not the real depth.
    EXPECT_EQ(json_nesting_depth(deep.constData(), static_cast<std::size_t>(deep.size()), 256), 257);
}

TEST(JsonDepth, ParseAcceptsTheLimitAndRefusesOneLevelMore) {
    EXPECT_NO_THROW(parse_json(nested(kMaxJsonDepth)));
    // The enclosing object is a level of its own, so one array fewer inside it lands exactly on
    // the limit.
    EXPECT_NO_THROW(parse_json(QByteArray("{\"a\":") + nested(kMaxJsonDepth - 1) + "}"));
    // A run of bare '{' is not valid JSON either, yet the nesting message is expected for it, so
    // depth has to be checked before syntax.
    for (const QByteArray& deep : {nested(kMaxJsonDepth + 1), nested(55000), nested(55000, '{', '}'),
                                   QByteArray("{\"a\":") + nested(kMaxJsonDepth) + "}"}) {
        try {
            parse_json(deep);
            ADD_FAILURE() << deep.size() << " bytes parsed";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), QStringLiteral("嵌套层数超过 256 层"));
        }
    }
}

// 50 000 levels inside a member a record keeps as JSON (a message's analysis): the record
// copies it, and copying a tree that deep recurses until the stack runs out.
QByteArray deep_round() {
    return "{\"messages\": [{\"role\": \"user\", \"content\": \"x\", \"analysis\": " + nested(50000) + "}]}";
}

TEST(JsonDepth, DeepStoresLoadAsUnreadableAndAreCopiedAsideBeforeTheNextSave) {
    TempHome home;
    const QByteArray deep_clients = "[{\"name\": \"甲\", \"sessions\": [" + deep_round() + "]}]";
    const QByteArray deep_rounds = "[" + deep_round() + "]";
    const QString clients = home.write(QStringLiteral("clients.json"), deep_clients);
    const QString rounds = home.write(QStringLiteral("client_mode_sessions.json"), deep_rounds);
    // Must exist before the two stores are constructed, or lines logged while they load would be
    // missed.
    LogCapture log;
    tessomir::ClientRepository repo(clients);
    tessomir::ClientModeSessionStore store(rounds);
    EXPECT_EQ(repo.count(), 0);
    EXPECT_EQ(store.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("加载来访者数据失败: 嵌套层数超过 256 层")));
    EXPECT_TRUE(log.contains(QStringLiteral("加载来访者模式咨询记录失败: 嵌套层数超过 256 层")));
    // Both stores are empty by now, so saving overwrites each file with "[]". The original bytes
    // survive only if they were copied aside first.
    repo.save();
    store.save();
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), QByteArray("[]"));
    EXPECT_EQ(home.read(QStringLiteral("client_mode_sessions.json")), QByteArray("[]"));
    for (const QString& name : {QStringLiteral("clients.json"), QStringLiteral("client_mode_sessions.json")}) {
        const QStringList copies = QDir(home.data_dir()).entryList({name + QStringLiteral(".unreadable-*")}, QDir::Files);
        // Stops here on a missing copy, since first() on an empty list is undefined.
        ASSERT_EQ(copies.size(), 1) << name.toStdString();
        EXPECT_EQ(home.read(copies.first()), name == QStringLiteral("clients.json") ? deep_clients : deep_rounds)
            << name.toStdString();
    }
}

TEST(JsonDepth, DeepSettingsAndTherapyFilesLoadAsUnreadable) {
    TempHome home;
    // font_preset is well formed and comes before the deep member, yet the default is expected
    // below: a refused file contributes nothing, not even the part ahead of the nesting.
    const QByteArray settings = "{\"deepseek_key\": \"\", \"font_preset\": \"大\", \"pane_sashes\": {\"main\":" +
                                nested(50000) + "}}";
    const QString config_path = home.write(QStringLiteral("counseling_config.json"), settings);
    const QString therapies = home.write(QStringLiteral("custom_therapies.json"), nested(50000));
    LogCapture log;
    tessomir::AppConfig config(config_path, home.key_file());
    EXPECT_EQ(config.font_preset, QStringLiteral("中"));
    EXPECT_EQ(config.pane_sashes, tessomir::Json::object());
    EXPECT_TRUE(log.contains(QStringLiteral("加载配置失败: 嵌套层数超过 256 层")));
    EXPECT_TRUE(tessomir::load_custom_therapies(therapies).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("加载自定义流派失败: 嵌套层数超过 256 层")));
}

}  // namespace
