// SPDX-License-Identifier: GPL-3.0-or-later
// The API settings dialog: masked entries, trimming, protected keys on disk, re-init, box.
#include "screen_areas.h"
#include "test_dialog_support.h"

#include "core/app_config.h"
#include "support/temp_home.h"
#include "ui/dialogs/api_settings_dialog.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

using ui::ApiSettingsDialog;
namespace texts = ui::ApiSettingsTexts;

// Drives the API settings dialog through its own widgets and compares three results: the AppConfig
// in memory, the settings file in a temporary home, and the message boxes shown. A typical test
// fills entry(0) to entry(3), the keys and the app id, or endpoint_entry(0) to endpoint_entry(4),
// the addresses and the model name, then clicks save. An accepted save changes all three; a
// refused or failed one leaves the dialog open with a status line and no box. The later tests also
// fake the screen size to check that fields stay in view.
class ApiSettings : public ::testing::Test {
protected:
    // home has to stay declared before config: members are made in that order, and the paths given
    // to config come from home.
    ApiSettings() : config(home.file(QStringLiteral("counseling_config.json")), home.key_file()) {}
    test::TempHome home;
    AppConfig config;
    // No test here scripts an answer; the recorder only shows which boxes appeared.
    test::ScriptedBoxes boxes;
};

TEST_F(ApiSettings, EntriesShowTheSettingsWithKeysMasked) {
    config.deepseek_key = QStringLiteral("sk-old");
    config.baidu_app_id = QStringLiteral("118000");
    ApiSettingsDialog d(nullptr, config, {}, boxes);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("API 设置"));
    // Row 1, the app id, is the one entry shown as typed.
    const QLineEdit::EchoMode modes[] = {QLineEdit::Password, QLineEdit::Normal, QLineEdit::Password,
                                         QLineEdit::Password};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(d.entry(row)->echoMode(), modes[row]) << row;
    EXPECT_EQ(d.entry(0)->text(), QStringLiteral("sk-old"));
    EXPECT_EQ(d.entry(1)->text(), QStringLiteral("118000"));
    // The six characters of "sk-old" show as six mask characters, while text() still returns the
    // real key.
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

    // One entry in the list means that one click ran the callback exactly once.
    EXPECT_EQ(order, QStringList{QStringLiteral("reinit")});
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("成功"), QStringLiteral("API 配置已保存")));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(config.baidu_app_id, QStringLiteral("118000"));
    EXPECT_EQ(config.baidu_api_key, QStringLiteral("api-key"));
    EXPECT_EQ(config.baidu_secret_key, baidu_secret);

    // The two secrets must be missing from the raw bytes, yet a second AppConfig with the same key
    // file must read them back. Together the checks tell a protected value from one that was
    // dropped.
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
    // The key was set in memory only, so a file here could come from nothing but the dialog.
    EXPECT_FALSE(QFile::exists(config.path()));
}

TEST_F(ApiSettings, WithoutAChatKeyTheDialogSaysWhatTheKeyIsFor) {
    ApiSettingsDialog first(nullptr, config, {}, boxes);
    ASSERT_NE(first.first_run_label(), nullptr);
    EXPECT_EQ(first.first_run_label()->text(), texts::FIRST_RUN);
    config.deepseek_key = QStringLiteral("sk-set");
    ApiSettingsDialog later(nullptr, config, {}, boxes);
    // With a key set the label is not made at all, so code that uses first_run_label() has to
    // expect null rather than a hidden label.
    EXPECT_EQ(later.first_run_label(), nullptr);
}

TEST_F(ApiSettings, EndpointsAreShownAndSavedAndEmptyMeansDefault) {
    config.endpoints.deepseek = QStringLiteral("https://llm.example.org");
    config.endpoints.baidu_tts = QStringLiteral("http://127.0.0.1:8080");
    ApiSettingsDialog d(nullptr, config, {}, boxes);
    d.show();
    EXPECT_EQ(d.endpoint_entry(0)->text(), QStringLiteral("https://llm.example.org"));
    // Row 1 was not set above, so this is the default model name.
    EXPECT_EQ(d.endpoint_entry(1)->text(), QStringLiteral("deepseek-chat"));
    EXPECT_EQ(d.endpoint_entry(3)->text(), QStringLiteral("http://127.0.0.1:8080"));
    // The speech hosts wait under "高级".
    EXPECT_FALSE(d.advanced_area()->isVisible());
    QTest::mouseClick(d.advanced_toggle(), Qt::LeftButton);
    EXPECT_TRUE(d.advanced_area()->isVisible());
    EXPECT_TRUE(d.endpoint_entry(4)->isVisible());

    d.endpoint_entry(1)->setText(QStringLiteral(" my-model "));
    d.endpoint_entry(3)->clear();
    QTest::mouseClick(d.save_button(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(config.endpoints.chat_model, QStringLiteral("my-model"));
    // Compared with a freshly made Endpoints rather than a literal, so the test still holds when
    // the default address changes.
    EXPECT_EQ(config.endpoints.baidu_tts, Endpoints{}.baidu_tts);
    AppConfig reread(config.path(), home.key_file());
    // Comparing the whole struct also covers the rows this test did not edit.
    EXPECT_EQ(reread.endpoints, config.endpoints);
}

TEST_F(ApiSettings, TheDialogStaysOnTheScreenWithSaveInView) {
    ApiSettingsDialog d(nullptr, config, {}, boxes);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_GE(d.width(), 450);
    EXPECT_GE(d.height(), 350);
    QTest::mouseClick(d.advanced_toggle(), Qt::LeftButton);   // the tallest form
    // Runs the layout and resize events the click may have posted, so the sizes below are the
    // final ones.
    QApplication::processEvents();
    const QRect room = d.screen()->availableGeometry();
    EXPECT_LE(d.height(), room.height());
    // "保存" lies inside the window whatever the form's height: the form scrolls instead.
    const QRect save(d.save_button()->mapTo(&d, QPoint(0, 0)), d.save_button()->size());
    EXPECT_TRUE(d.rect().contains(save)) << save.y() << " in " << d.height();
    // Squeezing the rows would also keep the window on the screen; this rules that out by asking
    // for a row of full height.
    EXPECT_GE(d.endpoint_entry(4)->height(), d.endpoint_entry(4)->minimumSizeHint().height());
}

TEST_F(ApiSettings, AnAddressThatWouldSendTheKeyInTheClearIsRefused) {
    // Row 0 is the chat service and row 4 the speech recognition host in the advanced area. The
    // cases are plain http to another host, a scheme that is not http or https even on loopback,
    // text that is no address, and a private network address, which does not count as loopback.
    const struct {
        int row;
        const char* url;
        const char* named;
    } cases[] = {
        {0, "http://llm.example.org", "对话服务地址无效"},
        {0, "ftp://127.0.0.1", "对话服务地址无效"},
        {0, "not a url", "对话服务地址无效"},
        {4, "http://10.0.0.5", "百度语音识别地址无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new dialog for each case, so that no message or opened area from the case before can
        // satisfy the checks.
        ApiSettingsDialog d(nullptr, config, {}, boxes);
        d.show();
        d.entry(0)->setText(QStringLiteral("sk-new"));
        d.endpoint_entry(c.row)->setText(QString::fromUtf8(c.url));
        QTest::mouseClick(d.save_button(), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.status_label()->isVisible());
        EXPECT_TRUE(d.status_label()->text().startsWith(QString::fromUtf8(c.named))) << d.status_label()->text().toStdString();
        EXPECT_TRUE(d.endpoint_entry(c.row)->isVisible()) << "a refused speech host opens the 高级 area";
        EXPECT_TRUE(boxes.calls.empty());
        EXPECT_FALSE(QFile::exists(config.path()));
        // The key typed beside the bad address is not taken over either: one refused field stops
        // the whole save, in memory as well as on disk.
        EXPECT_TRUE(config.deepseek_key.isEmpty());
    }
    // The loopback form is what a self-hosted server uses.
    ApiSettingsDialog d(nullptr, config, {}, boxes);
    // This accepted save has to come after the loop, because it creates the file that each case
    // expects to be absent.
    d.show();
    d.endpoint_entry(0)->setText(QStringLiteral("http://localhost:8000"));
    QTest::mouseClick(d.save_button(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(config.endpoints.deepseek, QStringLiteral("http://localhost:8000"));
}

TEST_F(ApiSettings, AFailedWriteIsShownAndNeverReportedAsSaved) {
    // The settings file would lie under a plain file: the directory cannot be made.
    home.write(QStringLiteral("blocker"), "a file");
    // A plain file in the place of the directory makes the write fail for root too, which removing
    // write permission would not.
    AppConfig unwritable(home.file(QStringLiteral("blocker/counseling_config.json")), home.key_file());
    bool reinit = false;
    ApiSettingsDialog d(nullptr, unwritable, [&] { reinit = true; }, boxes);
    d.show();
    d.entry(0)->setText(QStringLiteral("sk-new"));
    QTest::mouseClick(d.save_button(), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(reinit);
    EXPECT_TRUE(boxes.calls.empty()) << "no \"API 配置已保存\"";
    EXPECT_TRUE(d.status_label()->isVisible());
    EXPECT_TRUE(d.status_label()->text().startsWith(QStringLiteral("保存失败: "))) << d.status_label()->text().toStdString();
    // Longer than the bare prefix, so some reason must follow it.
    EXPECT_GT(d.status_label()->text().size(), QStringLiteral("保存失败: ").size());
    // The message is on open display, so it must not repeat the key that was being saved.
    EXPECT_FALSE(d.status_label()->text().contains(QStringLiteral("sk-new")));
}

TEST_F(ApiSettings, TestConnectionRunsWithTheEnteredValuesWithoutBlocking) {
    QString seen_key;
    Endpoints seen;
    // Holds the dialog's completion callback unanswered, so the test can look at the dialog in the
    // middle of a run and decide when the result arrives.
    std::function<void(bool, const QString&)> pending;
    ApiSettingsDialog d(nullptr, config, {}, boxes, [&](const QString& key, const Endpoints& e, auto done) {
        seen_key = key;
        seen = e;
        pending = std::move(done);
    });
    d.show();
    // Without a key there is nothing to test.
    QTest::mouseClick(d.test_button(), Qt::LeftButton);
    // An empty std::function is false, so this shows that the connection tester was never called.
    EXPECT_FALSE(pending);
    EXPECT_EQ(d.status_label()->text(), texts::NEED_KEY);

    d.entry(0)->setText(QStringLiteral(" sk-typed "));
    d.endpoint_entry(0)->setText(QStringLiteral("http://127.0.0.1:9"));
    QTest::mouseClick(d.test_button(), Qt::LeftButton);
    ASSERT_TRUE(pending);
    // The typed value is trimmed as on a save, although config still holds no key.
    EXPECT_EQ(seen_key, QStringLiteral("sk-typed"));
    EXPECT_EQ(seen.deepseek, QStringLiteral("http://127.0.0.1:9"));
    // While it runs the dialog stays usable and says so; a second test waits for the first.
    EXPECT_EQ(d.status_label()->text(), texts::TESTING);
    EXPECT_FALSE(d.test_button()->isEnabled());
    EXPECT_TRUE(d.save_button()->isEnabled());
    // Calling the stored callback plays the end of the request; its text must reach the status
    // line unchanged.
    pending(false, QStringLiteral("连接失败：服务器拒绝连接，请检查服务地址或稍后再试（Couldn't connect to server）"));
    EXPECT_TRUE(d.test_button()->isEnabled());
    EXPECT_EQ(d.status_label()->text(),
              QStringLiteral("连接失败：服务器拒绝连接，请检查服务地址或稍后再试（Couldn't connect to server）"));
    EXPECT_FALSE(QFile::exists(config.path())) << "testing saves nothing";
}

TEST_F(ApiSettings, AResultAfterTheDialogClosedGoesNowhere) {
    std::function<void(bool, const QString&)> pending;
    // Made with new so that the test can destroy it while the callback is still pending; pending
    // is a local of the test and outlives it.
    auto* d = new ApiSettingsDialog(nullptr, config, {}, boxes,
                                    [&](const QString&, const Endpoints&, auto done) { pending = std::move(done); });
    d->entry(0)->setText(QStringLiteral("sk"));
    d->test_connection();
    ASSERT_TRUE(pending);
    delete d;
    pending(true, QStringLiteral("连接成功：模型 deepseek-chat 已回复。"));   // must not touch the deleted dialog
}

}  // namespace
}  // namespace tessomir

namespace tessomir {
namespace {

// Whether a field lies wholly inside the part of the form its scroll area shows.
bool in_view(ApiSettingsDialog& d, QWidget* field) {
    // The dialog must contain a scroll area, since the pointer is used without a check.
    auto* scroll = d.findChild<QScrollArea*>();
    const QRect shown = scroll->viewport()->rect();
    // Mapped into the viewport's coordinates, so the scroll position is already counted: a field
    // scrolled off the top gets a negative y and falls outside.
    const QRect at(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
    // A field cut off at an edge fails, because contains() wants the whole rectangle. The
    // visibility test turns away a field inside the closed advanced area, whatever its stored
    // geometry says.
    return field->isVisible() && shown.contains(at);
}

// 1920 x 1080 at scale 1.5 gives 1280 x 693: (1080 - 40) / 1.5 is 693.3, cut to a whole number.
QRect screen_at(int w, int h, double scale) { return test::available_area(w, h, scale); }

TEST_F(ApiSettings, WhereTheScreenHasRoomEveryFieldStaysInViewWithTheStatusLineAndTheAdvancedArea) {
    // The usable heights are 1040, 693 and 728; the trace prints the height to tell the passes
    // apart.
    for (const QRect& area : {screen_at(1920, 1080, 1.0), screen_at(1920, 1080, 1.5), screen_at(1366, 768, 1.0)}) {
        SCOPED_TRACE(area.height());
        // Set before the dialog is made, so the faked area is in force from its construction on.
        ui::set_screen_areas_for_testing({area});
        ApiSettingsDialog d(nullptr, config, {}, boxes);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.advanced_toggle(), Qt::LeftButton);
        // The refused address adds the status line to the opened advanced area, so the form needs
        // the most height it does in this test.
        d.endpoint_entry(3)->setText(QStringLiteral("http://10.0.0.5"));
        QTest::mouseClick(d.save_button(), Qt::LeftButton);   // refused: the status line appears
        QApplication::processEvents();
        ASSERT_TRUE(d.status_label()->isVisible());
        EXPECT_TRUE(area.contains(d.geometry()));
        for (int row = 0; row < 4; ++row) EXPECT_TRUE(in_view(d, d.entry(row))) << "key row " << row;
        for (int row = 0; row < 5; ++row) EXPECT_TRUE(in_view(d, d.endpoint_entry(row))) << "address row " << row;
        // The faked areas do not belong to the dialog, so the empty list is put back before
        // another pass or test begins.
        ui::set_screen_areas_for_testing({});
    }
}

TEST_F(ApiSettings, OnAShortScreenTheFieldAnErrorNamesIsScrolledIntoView) {
    // At scale 2.0 the area is 960 x 520, well below the 693 of the shortest screen in the test
    // above.
    ui::set_screen_areas_for_testing({screen_at(1920, 1080, 2.0)});
    ApiSettingsDialog d(nullptr, config, {}, boxes);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(screen_at(1920, 1080, 2.0).contains(d.geometry()));
    d.endpoint_entry(4)->setText(QStringLiteral("http://10.0.0.5"));   // under the closed 高级
    QTest::mouseClick(d.save_button(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(in_view(d, d.endpoint_entry(4)));
    // Being in view is not enough: the field takes the focus too, so the correction can be typed
    // at once.
    EXPECT_TRUE(d.endpoint_entry(4)->hasFocus());
    d.entry(0)->setFocus();
    // Row 4 still holds its refused address, so two rows are bad now; the dialog must bring the
    // upper one into view.
    d.endpoint_entry(0)->setText(QStringLiteral("not a url"));   // and back up again
    QTest::mouseClick(d.save_button(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(in_view(d, d.endpoint_entry(0)));
    ui::set_screen_areas_for_testing({});
}

TEST_F(ApiSettings, ASuccessfulSaveClearsTheFailureLine) {
    ApiSettingsDialog d(nullptr, config, {}, boxes);
    d.show();
    d.endpoint_entry(0)->setText(QStringLiteral("http://llm.example.org"));
    QTest::mouseClick(d.save_button(), Qt::LeftButton);
    // Without a line shown by the refused save, the checks after the second save would prove
    // nothing.
    ASSERT_TRUE(d.status_label()->isVisible());

    d.endpoint_entry(0)->setText(QStringLiteral("https://llm.example.org"));   // corrected
    QTest::mouseClick(d.save_button(), Qt::LeftButton);
    // Exactly one box, so the refused save opened none; it is an ASSERT because calls[0] is read
    // next.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("API 配置已保存"));
    // isHidden() looks at the label's own state. isVisible() would be false here in any case,
    // since a closed dialog makes its children invisible.
    EXPECT_TRUE(d.status_label()->isHidden());   // not left standing behind the box
    EXPECT_TRUE(d.status_label()->text().isEmpty());
    EXPECT_EQ(config.endpoints.deepseek, QStringLiteral("https://llm.example.org"));
}

}  // namespace
}  // namespace tessomir
