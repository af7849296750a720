// SPDX-License-Identifier: GPL-3.0-or-later
// The profile editor's save paths and the material upload, through the real dialogs.
#include "test_dialog_support.h"

#include "support/dialog_fixtures.h"

#include "core/app_config.h"
#include "core/error.h"
#include "core/json.h"
#include "core/stores.h"
#include "support/fake_chat_server.h"
#include "support/platform_traits.h"
#include "support/temp_home.h"
#include "ui/dialogs/client_card.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/material_file.h"
#include "ui/dialogs/profile_editor_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

using test::ScriptedBoxes;
using ui::ClientManagerDialog;
using ui::ProfileEditorDialog;

// Works the client manager and the profile editor by mouse and keyboard on a repository in a
// temporary home, then compares the file on disk, the store in memory, the boxes shown and the
// refresh events. Upload builds on this with a scripted extraction, so that a material file goes
// from the file dialog through reading and extraction into an editor draft, which is stored only
// when it is saved. UploadInBackground puts the real chat service back, on a server that holds its
// reply, to look at the manager while it waits.
class Editor : public test::ClientDialogFixture {
protected:
    // Copies extract into the hooks at this moment, so a test has to set it before the call. An
    // empty function leaves the manager with its own chat service.
    std::unique_ptr<ClientManagerDialog> open_manager() {
        ui::ClientManagerHooks hooks;
        hooks.extract_client_info = extract;
        return open_manager_with(hooks);
    }

    // Replaces the content of the entry: without the clear(), a second call for the same row would
    // append to the rejected text of the first.
    static void type(ProfileEditorDialog* e, int row, const QString& text) {
        // Typed where QTest can type it (ASCII); CJK text is entered as an input method would.
        e->entry(row)->clear();
        // The choice is made for the whole text. "200" goes in as key events, while one character
        // from 0x80 up, as in "李雷", sends everything through insert(). An empty text counts as
        // ASCII and leaves the entry cleared.
        bool ascii = true;
        for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(e->entry(row), text);
        } else {
            e->entry(row)->insert(text);
        }
    }

    // Parses the file anew on each call, so it shows what was written and not what repo holds in
    // memory. The two can differ, as an edited age above 120 shows. An index past the end throws,
    // which fails the test.
    Json file_profile(int index) {
        return parse_json(home.read(QStringLiteral("clients.json"))).at(static_cast<size_t>(index));
    }

    std::function<Json(const QString&, const QString&)> extract;
};

TEST_F(Editor, SaveSitsTwentyFivePixelsBelowTheLastEntryAndCancelTwentyBelowSave) {
    // Five around each entry cell plus twenty around "保存"; "取消" has no padding of its own.
    auto d = open_manager();
    QTest::mouseClick(d->add_button(), Qt::LeftButton);
    QPointer<ProfileEditorDialog> e = d->editor();
    ASSERT_TRUE(e);
    // The layout gives the widgets their final places when the window is shown, so the rectangles
    // are read only after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
    const QRect last = e->entry(7)->geometry();
    const QRect save = e->save_button()->geometry();
    const QRect cancel = e->cancel_button()->geometry();
    // QRect::bottom() is top + height - 1, so the + 1 gives the first free pixel row. An entry
    // ending at 299 with the button starting at 325 leaves 325 - 300 = 25.
    EXPECT_EQ(save.top() - (last.bottom() + 1), 25);
    EXPECT_EQ(cancel.top() - (save.bottom() + 1), 20);
    e->close();
}

TEST_F(Editor, AnEmptyAdditionSavesUnsetTextsAgeThirtyAndNoScores) {
    auto d = open_manager();
    QTest::mouseClick(d->add_button(), Qt::LeftButton);
    QPointer<ProfileEditorDialog> e = d->editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("添加来访者"));
    for (int row = 0; row < 8; ++row) {
        // Row 2 is the gender, a combo box that is checked on its own below.
        if (row != 2) {
            EXPECT_TRUE(e->entry(row)->text().isEmpty()) << row;
        }
    }
    EXPECT_EQ(e->gender_box()->currentIndex(), -1);   // nothing chosen
    EXPECT_EQ(e->gender_box()->currentText(), QString());
    QTest::mouseClick(e->save_button(), Qt::LeftButton);

    // A QPointer turns null when its object is deleted, so this holds whether the saved editor was
    // only hidden or is already gone.
    EXPECT_FALSE(e && e->isVisible());
    ASSERT_EQ(repo.count(), 1);
    const Json stored = file_profile(0);
    EXPECT_EQ(stored["name"], "未填写");
    EXPECT_EQ(stored["age"], 30);
    // A gender that was not chosen has an empty text and is stored as the same word as the empty
    // entries.
    for (const char* key : {"gender", "personality_traits", "emotion_state", "speaking_style", "common_actions"}) {
        EXPECT_EQ(stored[key], "未填写") << key;
    }
    EXPECT_EQ(stored["scale_scores"], Json::object());
    EXPECT_EQ(d->cards().size(), 1u);   // refresh_list ran before the callback
    // Exactly one entry: the save ran the refresh callback once.
    EXPECT_EQ(events, QStringList{QStringLiteral("refresh")});
}

TEST_F(Editor, ANonIntegerAgeKeepsTheDialogOpenAndStoresNothing) {
    auto d = open_manager();
    d->add_client();
    QPointer<ProfileEditorDialog> e = d->editor();
    type(e, 0, QStringLiteral("李雷"));
    type(e, 1, QStringLiteral("三十"));
    QTest::mouseClick(e->save_button(), Qt::LeftButton);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->entry(0)->text(), QStringLiteral("李雷"));
    EXPECT_EQ(repo.count(), 0);
    // Nothing was saved earlier in this home, so a file here could only come from the refused
    // attempt.
    EXPECT_FALSE(QFile::exists(repo.path()));
    EXPECT_TRUE(boxes.calls.empty());
    // Said beside the field, not in a box; the entry is ready for the correction.
    EXPECT_TRUE(e->age_error()->isVisible());
    EXPECT_EQ(e->age_error()->text(), QStringLiteral("请填写整数年龄，如 28"));
    // geometry() is relative to the parent widget, so the label's parent is pinned before its
    // rectangle is compared with those of the fields.
    EXPECT_EQ(e->age_error()->parentWidget(), e.data());
    const QRect age = e->entry(1)->geometry();
    const QRect error = e->age_error()->geometry();
    EXPECT_EQ(error.left(), age.left());   // right under the entry
    EXPECT_GT(error.top(), age.bottom());
    EXPECT_LT(error.top(), e->gender_box()->geometry().top());
    // The refused text is left selected, so the next key pressed replaces it.
    EXPECT_EQ(e->entry(1)->selectedText(), QStringLiteral("三十"));

    type(e, 1, QStringLiteral(" 200 "));   // corrected: saves, clamped on addition
    EXPECT_FALSE(e->age_error()->isVisible());   // gone as soon as the age is edited
    QTest::mouseClick(e->save_button(), Qt::LeftButton);
    ASSERT_EQ(repo.count(), 1);
    // The spaces around the number are accepted. An addition is cut to the limit before it is
    // written, so 200 becomes 120 in memory and in the file alike; an edit behaves differently, as
    // the next test shows.
    EXPECT_EQ(repo.at(0)->age, 120);
    EXPECT_EQ(file_profile(0)["age"], 120);
}

TEST_F(Editor, EditingWritesTheAgeAsEnteredAndKeepsRoundsAndHiddenFields) {
    ClientProfile p = test::profile_named(QStringLiteral("韩梅梅"), 2);
    // The editor has no entries for these three values. A save that rebuilt the profile from the
    // entries alone would lose them.
    p.belief_intensity = 4;
    p.defense_level = 3;
    p.insight_count = 5;
    p.scale_scores = Json::object({{"PHQ-9", 12}, {"焦虑自评", 40}});
    repo.add(std::make_shared<ClientProfile>(p));
    // A second profile makes a wrong target visible: the edit has to replace entry 0 and leave the
    // count at 2.
    repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("乙"))));

    auto d = open_manager();
    d->select(0);
    d->edit_client();
    QPointer<ProfileEditorDialog> e = d->editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("编辑来访者"));
    EXPECT_EQ(e->entry(0)->text(), QStringLiteral("韩梅梅"));
    EXPECT_EQ(e->entry(1)->text(), QStringLiteral("30"));
    EXPECT_EQ(e->entry(7)->text(), QStringLiteral(R"({"PHQ-9": 12, "\u7126\u8651\u81ea\u8bc4": 40})"));

    type(e, 1, QStringLiteral("200"));
    // The spaces around the text are dropped on saving, while those typed inside a text are not
    // part of this case.
    type(e, 4, QStringLiteral("  好多了  "));
    QTest::mouseClick(e->save_button(), Qt::LeftButton);

    const Json stored = file_profile(0);
    EXPECT_EQ(stored["age"], 200);                       // the file holds the age as entered
    EXPECT_EQ(repo.at(0)->age, 120);                     // the re-read store holds the limit
    EXPECT_EQ(stored["emotion_state"], "好多了");
    EXPECT_EQ(stored["scale_scores"], p.scale_scores);   // the shown text read back unchanged
    EXPECT_EQ(stored["sessions"].size(), 2u);
    EXPECT_EQ(stored["belief_intensity"], 4);
    EXPECT_EQ(stored["defense_level"], 3);
    EXPECT_EQ(stored["insight_count"], 5);
    EXPECT_EQ(repo.count(), 2);
    // The list is rebuilt before the refresh callback re-reads the store.
    EXPECT_EQ(d->cards()[0]->meta_label()->text(), QStringLiteral("200岁 · 女性 · 好多了"));
    EXPECT_EQ(events, QStringList{QStringLiteral("refresh")});
}

TEST_F(Editor, ScaleTextThatIsNotAnObjectSavesAnEmptyMapping) {
    auto d = open_manager();
    // The first text is no JSON at all, the second is valid JSON but an array. Neither keeps the
    // editor open, unlike a wrong age.
    for (const QString& text : {QStringLiteral("PHQ-9=12"), QStringLiteral("[12, 9]")}) {
        d->add_client();
        QPointer<ProfileEditorDialog> e = d->editor();
        type(e, 7, text);
        QTest::mouseClick(e->save_button(), Qt::LeftButton);
        EXPECT_FALSE(e && e->isVisible());
    }
    ASSERT_EQ(repo.count(), 2);
    EXPECT_EQ(file_profile(0)["scale_scores"], Json::object());
    EXPECT_EQ(file_profile(1)["scale_scores"], Json::object());
}

TEST_F(Editor, TheGenderIsAChoiceOfTheStoredWordsAndAnyOtherStoredValueIsKept) {
    ClientProfile other = test::profile_named(QStringLiteral("丙"));
    other.gender = QStringLiteral("女");   // written by hand or by an older version
    repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"))));
    repo.add(std::make_shared<ClientProfile>(other));
    auto d = open_manager();

    d->add_client();
    QPointer<ProfileEditorDialog> e = d->editor();
    const QComboBox* gender = e->gender_box();
    EXPECT_EQ(gender->count(), 2);
    EXPECT_EQ(gender->itemText(0), QStringLiteral("男性"));
    EXPECT_EQ(gender->itemText(1), QStringLiteral("女性"));
    e->gender_box()->setCurrentIndex(1);
    QTest::mouseClick(e->save_button(), Qt::LeftButton);
    // 甲 and 丙 hold the places 0 and 1, so the addition is found at 2.
    EXPECT_EQ(file_profile(2)["gender"], "女性");   // the word the female voice follows

    d->select(1);
    d->edit_client();
    // The edit has an editor of its own, so the pointer is fetched again instead of reusing the
    // one from the addition.
    e = d->editor();
    EXPECT_EQ(e->gender_box()->currentText(), QStringLiteral("女"));   // shown as stored ...
    // The stored value is neither of the two standard words, so it joins them as a third choice.
    // Without that the box could not show it, and a save that never touched the gender would
    // change it.
    EXPECT_EQ(e->gender_box()->count(), 3);
    QTest::mouseClick(e->save_button(), Qt::LeftButton);
    EXPECT_EQ(file_profile(1)["gender"], "女");   // ... and kept
}

TEST_F(Editor, CancelStoresNothing) {
    auto d = open_manager();
    d->add_client();
    QPointer<ProfileEditorDialog> e = d->editor();
    type(e, 0, QStringLiteral("不保存"));
    QTest::mouseClick(e->cancel_button(), Qt::LeftButton);
    EXPECT_FALSE(e && e->isVisible());
    EXPECT_EQ(repo.count(), 0);
    // The refresh belongs to a completed save, so a cancel must not cause one.
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Editor, AFailedStoreWriteKeepsTheEditorOpenAndSkipsTheRefresh) {
    home.write(QStringLiteral("blocker"), "x");   // the store's directory is a regular file
    // No directory can be made where a regular file of that name stands, so the write fails
    // whatever rights the test runs with.
    ClientRepository broken(home.file(QStringLiteral("blocker/clients.json")));
    bool after_save = false;
    // The editor is built directly on the failing store, without a manager. With -1 as the index
    // the save is an addition, and the last argument is the callback that must stay uncalled when
    // the write fails.
    ProfileEditorDialog e(nullptr, broken, nullptr, -1, [&] { after_save = true; });
    e.show();
    type(&e, 0, QStringLiteral("王五"));
    QTest::mouseClick(e.save_button(), Qt::LeftButton);
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(after_save);
    ASSERT_EQ(broken.count(), 1);   // the addition stays in the in-memory store
    EXPECT_EQ(broken.at(0)->name, QStringLiteral("王五"));
}

// ---- material upload -------------------------------------------------------------------

const QString kFixture = QStringLiteral(QT_TESTCASE_SOURCEDIR "/fixtures/material.docx");

TEST(MaterialFile, AWordDocumentFromAnotherProgramGivesItsBodyParagraphs) {
    // One line for each paragraph, the empty one included. The emoji at the end lies outside the
    // 16-bit range and takes two QChar units, so a decoder that treats units singly would break
    // it.
    EXPECT_EQ(ui::read_material_file(kFixture),
              QStringLiteral("来访者资料\n姓名：周晓，女，29岁。\n近期因工作压力失眠，情绪低落。\n\nPHQ-9：14 😀"));
}

TEST(MaterialFile, OnlyTheExactLowerCaseSuffixIsAWordDocument) {
    test::TempHome home;
    // Plain text under an upper-case suffix is read as text, line ends normalised.
    const QString upper = home.write(QStringLiteral("notes.DOCX"), "第一行\r\n第二行\r第三行");
    // "\r\n" counts as one line end and a lone "\r" as another, so three lines come out with no
    // empty line between them.
    EXPECT_EQ(ui::read_material_file(upper), QStringLiteral("第一行\n第二行\n第三行"));
    // A real Word file under that suffix is zip bytes, not UTF-8 text: a read failure.
    QFile::copy(kFixture, home.file(QStringLiteral("real.DOCX")));
    EXPECT_THROW(ui::read_material_file(home.file(QStringLiteral("real.DOCX"))), Error);
    // Text under the lower-case suffix is not a Word package.
    const QString fake = home.write(QStringLiteral("fake.docx"), "只是文本");
    EXPECT_THROW(ui::read_material_file(fake), Error);
    // A path that does not exist ends in the same exception type as unreadable content, so one
    // handler covers both.
    EXPECT_THROW(ui::read_material_file(home.file(QStringLiteral("missing.txt"))), Error);
}

// Puts a lambda in the place of the chat service, so the tests choose the extraction's outcome
// without a network. One profile, 甲, is stored beforehand; a draft stored too early would raise
// the count to 2.
class Upload : public Editor {
protected:
    void SetUp() override {
        repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"))));
        // Captures this and reads reply and reply_error only when called, so a test may still set
        // them after SetUp() and after the manager is open.
        extract = [this](const QString& key, const QString& text) {
            requests.push_back({key, text});
            if (reply_error) throw Error(*reply_error);
            return reply;
        };
        config.deepseek_key = QStringLiteral("sk-upload");
    }
    std::vector<std::pair<QString, QString>> requests;
    Json reply = Json::object();
    // While unset, the extraction succeeds with reply. A value makes it throw, but only after the
    // request has been recorded.
    std::optional<QString> reply_error;
};

TEST_F(Upload, AButtonBesideAddAndRandomUploadsEvenWithAnEmptyList) {
    // Removes the profile from SetUp(), so there is no card that an upload could depend on.
    repo.delete_at(0);
    boxes.files = {kFixture};
    reply = parse_json(R"({"name": "周晓"})");
    auto d = open_manager();
    ASSERT_TRUE(d->cards().empty());
    QPushButton* upload = d->upload_button();
    EXPECT_EQ(upload->text(), QStringLiteral("📄 上传资料"));
    EXPECT_EQ(upload->parentWidget(), d->random_button()->parentWidget());
    // x() is relative to the parent, and the common parent checked above makes the two positions
    // comparable.
    EXPECT_GT(upload->x(), d->random_button()->x());
    QTest::mouseClick(upload, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1u);
    QPointer<ProfileEditorDialog> e = d->editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("添加来访者"));
    EXPECT_EQ(e->entry(0)->text(), QStringLiteral("周晓"));
    QTest::mouseClick(e->save_button(), Qt::LeftButton);
    EXPECT_EQ(repo.count(), 1);
}

TEST_F(Upload, TheFileDialogOffersTheThreeFiltersAndCancelStops) {
    auto d = open_manager();
    d->upload_material();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].kind, QStringLiteral("open_file"));
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("选择来访者资料文件"));
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("文本文件 (*.txt);;Word文档 (*.docx);;所有文件 (*.*)"));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(d->editor(), nullptr);
}

TEST_F(Upload, TheFileDialogStartsInDocumentsThenInTheLastMaterialFolder) {
    if (!tessomir::test::folders_follow_home()) GTEST_SKIP() << tessomir::test::kFoldersNotUnderHome;
    // HOME is the temporary home: the folder memory (~/.config/Tessomir/ui.ini) lives there too.
    ASSERT_TRUE(QDir(home.home()).mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(QDir(home.home()).mkpath(QStringLiteral("资料")));
    const QString material = QDir(home.home()).filePath(QStringLiteral("资料/周晓.txt"));
    QFile file(material);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("资料正文");
    file.close();
    reply = Json{{"name", "周晓"}};
    auto d = open_manager();
    boxes.files = {material};
    d->upload_material();
    if (d->editor()) d->editor()->reject();
    d->upload_material();   // cancelled
    // The one scripted file was used by the first upload, so this one is cancelled as well. It is
    // needed to see the folder offered after a cancel.
    d->upload_material();
    ASSERT_EQ(boxes.open_file_directories.size(), 3u);
    EXPECT_EQ(boxes.open_file_directories[0], QDir(home.home()).filePath(QStringLiteral("Documents")));
    EXPECT_EQ(boxes.open_file_directories[1], QDir(home.home()).filePath(QStringLiteral("资料")));
    EXPECT_EQ(boxes.open_file_directories[2], QDir(home.home()).filePath(QStringLiteral("资料"))) << "a cancel keeps the folder";
    EXPECT_NE(boxes.open_file_directories[0], QDir::currentPath());
}

TEST_F(Upload, EachEarlyStopShowsItsBoxAndMakesNoRequest) {
    struct Case {
        QByteArray bytes;
        bool with_key;
        const char* kind;
        const char* title;
        const char* text_start;
    };
    // A file of nothing but blanks and line ends counts as empty. In the last case 0xff can begin
    // no UTF-8 sequence, so the very first byte already makes the file unreadable as text.
    const Case cases[] = {
        {"\n  \n\t\n", true, "warning", "提示", "文件内容为空。"},
        {"资料正文", false, "warning", "提示", "请先设置 DeepSeek API Key。"},
        {"\xff\xfe\x00 not utf-8", true, "error", "读取失败", "无法读取文件："},
    };
    for (const Case& c : cases) {
        boxes.calls.clear();
        config.deepseek_key = c.with_key ? QStringLiteral("sk-upload") : QString();
        boxes.files = {home.write(QStringLiteral("m.txt"), c.bytes)};
        auto d = open_manager();
        d->upload_material();
        // Call 0 is the file dialog and call 1 the box under test; a total of two also shows that
        // no further box followed.
        ASSERT_EQ(boxes.calls.size(), 2u) << c.text_start;
        EXPECT_EQ(boxes.calls[1].kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(boxes.calls[1].title, QString::fromUtf8(c.title));
        EXPECT_TRUE(boxes.calls[1].text.startsWith(QString::fromUtf8(c.text_start))) << boxes.calls[1].text.toStdString();
        EXPECT_EQ(d->editor(), nullptr);
    }
    // The recorded requests are not cleared between the rounds, so this one check covers all three
    // cases.
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(repo.count(), 1);
}

TEST_F(Upload, AFailedExtractionShowsItsTextAndStoresNothing) {
    boxes.files = {home.write(QStringLiteral("m.txt"), "资料")};
    reply_error = QStringLiteral("Rate limited");
    auto d = open_manager();
    d->upload_material();
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.calls[1].title, QStringLiteral("提取失败"));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("AI 解析出错：Rate limited"));
    EXPECT_EQ(d->editor(), nullptr);
    // The one profile is 甲 from SetUp().
    EXPECT_EQ(repo.count(), 1);
}

TEST_F(Upload, TheDraftOpensAnAdditionWithDefaultsForMissingKeys) {
    boxes.files = {kFixture};
    // The name and personality_traits are absent. The draft fills the name with 未命名 at once, while
    // the trait entry stays empty and turns into 未填写 only when it is saved.
    reply = parse_json(R"({"age": 29, "gender": "女性", "emotion_state": "失眠", "scale_scores": {"PHQ-9": 14}})");
    auto d = open_manager();
    d->select(0);   // the selection plays no part
    d->upload_material();

    ASSERT_EQ(requests.size(), 1u);
    // The key is the one in the settings, and the text is the content read from the document, not
    // its path.
    EXPECT_EQ(requests[0].first, QStringLiteral("sk-upload"));
    EXPECT_TRUE(requests[0].second.startsWith(QStringLiteral("来访者资料\n姓名：周晓")));
    QPointer<ProfileEditorDialog> e = d->editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("添加来访者"));   // what saving does
    EXPECT_EQ(e->entry(0)->text(), QStringLiteral("未命名"));
    EXPECT_EQ(e->entry(1)->text(), QStringLiteral("29"));
    EXPECT_EQ(e->entry(3)->text(), QString());
    EXPECT_EQ(e->entry(7)->text(), QStringLiteral(R"({"PHQ-9": 14})"));
    EXPECT_EQ(repo.count(), 1);   // the draft is not stored

    QTest::mouseClick(e->save_button(), Qt::LeftButton);
    ASSERT_EQ(repo.count(), 2);   // added, the first profile untouched
    EXPECT_EQ(repo.at(0)->name, QStringLiteral("甲"));
    const Json added = file_profile(1);
    EXPECT_EQ(added["name"], "未命名");
    EXPECT_EQ(added["personality_traits"], "未填写");   // left empty in the editor
    EXPECT_EQ(added["emotion_state"], "失眠");
}

TEST_F(Upload, ExtractionAgainstTheChatServerOnTheSettingsEndpoint) {
    test::FakeChatServer server;
    // The age comes as a text with a unit and the gender as a short form. The editor shows 29 and
    // 女性, so the reply is normalised on its way into the draft, whereas a stored 女 is kept when a
    // profile is edited.
    server.reply_content(QStringLiteral("{\"name\": \"周晓\", \"age\": \"29岁\", \"gender\": \"女\"}"));
    config.endpoints.deepseek = server.base_url();
    extract = nullptr;   // the manager's own chat service
    boxes.files = {home.write(QStringLiteral("m.txt"), "周晓，29岁。")};
    auto d = open_manager();
    d->upload_material();

    ASSERT_EQ(server.chat_requests().size(), 1u);
    EXPECT_EQ(server.chat_requests()[0].header("Authorization").value_or(""), "Bearer sk-upload");
    QPointer<ProfileEditorDialog> e = d->editor();
    // If no editor opened, the second box tells why; the first call is the file dialog.
    ASSERT_TRUE(e) << (boxes.calls.size() > 1 ? boxes.calls[1].text.toStdString() : "");
    EXPECT_EQ(e->entry(0)->text(), QStringLiteral("周晓"));
    EXPECT_EQ(e->entry(1)->text(), QStringLiteral("29"));
    EXPECT_EQ(e->gender_box()->currentText(), QStringLiteral("女性"));
    QTest::mouseClick(e->save_button(), Qt::LeftButton);
    EXPECT_EQ(repo.count(), 2);
    EXPECT_EQ(repo.at(1)->name, QStringLiteral("周晓"));
}

}  // namespace
}  // namespace tessomir

namespace tessomir {
namespace {

// Clears the scripted extraction, so the request runs on a worker thread while upload_material()
// waits for it and events are still handled.
class UploadInBackground : public Upload {
protected:
    // The manager with the real chat service on a server that answers after `delay_ms`
    // (or when released).
    std::unique_ptr<ClientManagerDialog> open_on_slow_server(int delay_ms) {
        server.reply_content(QStringLiteral("{\"name\": \"周晓\", \"age\": 29}"), delay_ms);
        config.endpoints.deepseek = server.base_url();
        extract = nullptr;
        boxes.files = {home.write(QStringLiteral("m.txt"), "周晓，29岁。")};
        return open_manager();
    }
    test::FakeChatServer server;
};

TEST_F(UploadInBackground, TheManagerStaysResponsiveBehindItsBusyStateAndTheDraftOpens) {
    // The reply is held back until the manager has been seen busy and ticking while it waits.
    auto d = open_on_slow_server(test::kHeldReplyMs);
    constexpr int kTicksBeforeReply = 5;
    int busy_ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // A tick counts only once the request has reached the server and the busy state is
        // complete: the label is shown and the buttons that start other work are off, but closing
        // stays possible.
        if (server.chat_requests().size() == 1 && d->busy_label()->isVisible() && !d->add_button()->isEnabled() &&
            !d->choose_button()->isEnabled() && !d->random_button()->isEnabled() && d->close_button()->isEnabled()) {
            // The comparison with == releases the reply once, on the fifth busy tick, although
            // later ticks may go on counting.
            if (++busy_ticks == kTicksBeforeReply) server.release_delayed_replies();
        }
    });
    ticker.start();
    // Returns only when the reply has been dealt with. The ticker can fire in the meantime only
    // because the wait runs the event loop; a blocking wait would leave busy_ticks at 0.
    d->upload_material();
    ticker.stop();

    EXPECT_GE(busy_ticks, kTicksBeforeReply);
    // Afterwards the manager is itself again and the draft is in the editor.
    EXPECT_FALSE(d->busy_label()->isVisible());
    EXPECT_TRUE(d->add_button()->isEnabled());
    QPointer<ProfileEditorDialog> e = d->editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->entry(0)->text(), QStringLiteral("周晓"));
    EXPECT_EQ(e->entry(1)->text(), QStringLiteral("29"));
}

TEST_F(UploadInBackground, ClosingTheManagerFirstDropsTheResult) {
    // The first round closes the manager and keeps the object, the second deletes it while its own
    // upload_material() is still running.
    for (const bool destroy : {false, true}) {
        boxes.calls.clear();
        auto d = open_on_slow_server(test::kHeldReplyMs);
        ClientManagerDialog* raw = d.get();
        // With the manager as context object the shot is dropped if the manager is already gone.
        // In the second round the reset destroys the object under a call still on the stack, so
        // upload_material() must not touch its members once its wait is over.
        QTimer::singleShot(100, raw, [&d, raw, destroy] {
            if (destroy) {
                d.reset();
            } else {
                raw->reject();
            }
        });
        raw->upload_material();   // returns once the manager is closed
        EXPECT_EQ(boxes.calls.size(), 1u) << destroy;   // only the file dialog
        // In the second round raw no longer points to a living object, so from here on only d
        // tells whether the manager can be asked.
        if (d) {
            EXPECT_EQ(d->editor(), nullptr);
            EXPECT_FALSE(d->busy_label()->isVisible());
        }
        // The request ends later on its worker thread (after the chat pause and the held
        // reply); once its job is done and what it posted has run, its result went nowhere.
        const size_t expected = destroy ? 2u : 1u;
        // The manager may be closed before the request was even sent, so its arrival is awaited
        // first, for 5000 ms at most.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.chat_requests().size() == expected; }, 5000)) << destroy;
        server.release_delayed_replies();
        // The order counts: the worker has to finish first, so that whatever it posts is in the
        // queue, and sendPostedEvents() then delivers it on this thread. Checked any earlier, a
        // late box or editor could be missed.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(repo.count(), 1);
        if (d) {
            EXPECT_EQ(d->editor(), nullptr);
        }
    }
}

}  // namespace
}  // namespace tessomir
