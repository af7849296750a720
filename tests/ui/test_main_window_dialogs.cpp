// SPDX-License-Identifier: GPL-3.0-or-later
// What the window opens: the API settings dialog 100 ms after a start without a chat key, the
// settings menu under its button, and the custom therapy list editing from the toolbar.
#include "test_main_window_fixture.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/api_settings_dialog.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/export_menu.h"
#include "ui/toolbar.h"
#include "ui/ui_settings.h"

#include <QComboBox>
#include <QMenu>
#include <QSettings>
#include <QScreen>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

// Drives a real main window through its toolbar buttons and checks which dialog, menu or message
// box comes up and what ends up in the engine and the data files. Most tests start a WindowHarness
// on this settings line: its non-empty deepseek_key keeps the start-up API dialog away, which
// would otherwise be the open dialog. Answers for the modal boxes are put into the harness before
// the click that uses them, and the recorded calls are checked after it.
const QByteArray kWithKey = R"({"deepseek_key": "sk-1", "baidu_app_id": "", "baidu_api_key": "", )"
                            R"("baidu_secret_key": "", "font_preset": "中", "pane_sashes": {}})";

// Gives the entries in the order shown, so one comparison with a list covers content, order and
// duplicates together.
QStringList menu_values(QComboBox* combo) {
    QStringList values;
    for (int i = 0; i < combo->count(); ++i) values << combo->itemText(i);
    return values;
}

}  // namespace

TEST(WindowDialogs, ApiDialogOpens100msAfterStartWithoutAKey) {
    WindowHarness h;
    h.show();
    // The clock is virtual: 99 ms stops one short of the delay, and the single millisecond after
    // it reaches 100. The two steps together pin the delay from both sides without any real
    // waiting.
    h.scheduler.advance(99);
    EXPECT_EQ(h.window->open_dialog(), nullptr);
    h.scheduler.advance(1);
    auto* dialog = qobject_cast<ApiSettingsDialog*>(h.window->open_dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    dialog->close();
    // Lets the event loop handle what the close left pending before open_dialog() is asked again.
    QApplication::processEvents();
    EXPECT_EQ(h.window->open_dialog(), nullptr);
}

TEST(WindowDialogs, NoApiDialogWhenAKeyIsSet) {
    WindowHarness h(kWithKey);
    h.show();
    // Ten times the delay, so a dialog that merely came late would be caught too.
    h.scheduler.advance(1000);
    EXPECT_EQ(h.window->open_dialog(), nullptr);
}

TEST(WindowDialogs, SettingsMenuPopsUpUnderItsButton) {
    WindowHarness h(kWithKey);
    h.show();
    QPushButton* button = h.window->toolbar()->settings_btn;
    button->click();
    QMenu* menu = h.window->settings_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // Top-left at the button's bottom-left corner, moved left only as far as the (small) test
    // screen requires.
    const QPoint wanted = button->mapToGlobal(QPoint(0, button->height()));
    const QRect screen = menu->screen()->availableGeometry();
    EXPECT_EQ(menu->pos().y(), wanted.y());
    // QRect::right() is left + width - 1, hence the + 1. On a screen 800 wide starting at 0, a
    // menu 200 wide can start at 600 at most: a button at 650 gives 600, one at 300 keeps 300.
    EXPECT_EQ(menu->pos().x(), std::min(wanted.x(), screen.right() + 1 - menu->width()));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("API 设置"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("流式显示回复"));
    EXPECT_TRUE(menu->actions()[1]->isCheckable());
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("关于"));
    // trigger() runs the action directly and, unlike a click on the entry, does not close the
    // popup, so the test hides it itself.
    menu->actions()[2]->trigger();
    menu->hide();
    EXPECT_NE(qobject_cast<AboutDialog*>(h.window->open_dialog()), nullptr);
}

TEST(WindowDialogs, StreamingIsOnAtFirstAndTheChoiceIsRememberedOutsideTheDataFiles) {
    test::TempHome home;
    // Plays one run of the program. Only the home is shared between calls; the window, the engine
    // and their helpers are new, so what a later run knows must come from what an earlier one
    // stored. The engine is built on the window and is therefore destroyed before it.
    auto start = [&home](const std::function<void(ui::MainWindow&, CounselingApp&)>& use) {
        test::ManualScheduler scheduler;
        test::InlineWorkerPool pool;
        test::ScriptedBoxes boxes;
        auto window = std::make_unique<ui::MainWindow>(scheduler, &boxes);
        auto app = std::make_unique<CounselingApp>(*window, scheduler, pool, test::test_context(home));
        use(*window, *app);
        app.reset();
    };
    start([&](ui::MainWindow& window, CounselingApp& app) {
        EXPECT_TRUE(app.stream_replies());
        window.toolbar()->settings_btn->click();
        QAction* action = window.stream_action();
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isChecked());
        // Keeps the bytes from before the switch: the choice has to land in the UI settings file
        // and leave this one exactly as it was.
        const QByteArray data_before = home.read(QStringLiteral("counseling_config.json"));
        action->trigger();
        window.settings_menu()->hide();
        EXPECT_FALSE(app.stream_replies());
        EXPECT_EQ(home.read(QStringLiteral("counseling_config.json")), data_before);
        EXPECT_EQ(QSettings(ui::ui_settings_file(), QSettings::IniFormat).value(QStringLiteral("stream_replies")).toBool(),
                  false);
    });
    start([&](ui::MainWindow& window, CounselingApp& app) {
        EXPECT_FALSE(app.stream_replies());
        window.toolbar()->settings_btn->click();
        EXPECT_FALSE(window.stream_action()->isChecked());
        window.settings_menu()->hide();
    });
}

TEST(WindowDialogs, AddingTherapiesFromTheToolbar) {
    WindowHarness h(kWithKey);
    // One text for each of the three clicks. The first is a built-in name with spaces around it
    // and is still reported as existing, so the input is trimmed before it is compared.
    h.boxes.texts = {QStringLiteral(" 认知行为 "), QStringLiteral("   "), QStringLiteral(" 叙事疗法 ")};
    QPushButton* add = h.window->toolbar()->add_therapy_btn;
    add->click();
    EXPECT_TRUE(h.boxes.has(QStringLiteral("warning"), QStringLiteral("提示"), QStringLiteral("该流派已存在。")));
    add->click();  // only spaces: nothing happens
    EXPECT_EQ(h.app->custom_therapies(), QStringList());
    add->click();
    EXPECT_EQ(h.app->custom_therapies(), QStringList{QStringLiteral("叙事疗法")});
    EXPECT_EQ(menu_values(h.window->toolbar()->therapy_menu), DEFAULT_THERAPIES + QStringList{QStringLiteral("叙事疗法")});
    EXPECT_EQ(h.window->toolbar()->therapy_menu->currentText(), QStringLiteral("叙事疗法"));
    EXPECT_EQ(h.app->therapy_approach(), QStringLiteral("叙事疗法"));
    EXPECT_TRUE(h.home.read(QStringLiteral("custom_therapies.json")).contains("叙事疗法"));
}

TEST(WindowDialogs, DeletingTherapiesFromTheToolbar) {
    WindowHarness h(kWithKey);
    QPushButton* del = h.window->toolbar()->del_therapy_btn;
    del->click();  // "认知行为" is built in
    EXPECT_TRUE(h.boxes.has(QStringLiteral("warning"), QStringLiteral("提示"),
                            QStringLiteral("只能删除自定义添加的流派。")));

    h.boxes.texts = {QStringLiteral("叙事疗法")};
    h.window->toolbar()->add_therapy_btn->click();
    // Answers the confirmation question with yes. The entry just added is also the selected one,
    // so the delete button acts on it.
    h.boxes.answers = {true};
    del->click();
    EXPECT_TRUE(h.boxes.has(QStringLiteral("question"), QStringLiteral("删除流派"),
                            QStringLiteral("确定要删除流派「叙事疗法」吗？")));
    // The deleted entry was the selected one, so a built-in approach has to take its place, and
    // the combo and the engine must agree on which.
    EXPECT_EQ(h.window->toolbar()->therapy_menu->currentText(), QStringLiteral("精神分析"));
    EXPECT_EQ(menu_values(h.window->toolbar()->therapy_menu), DEFAULT_THERAPIES);
    EXPECT_EQ(h.app->therapy_approach(), QStringLiteral("精神分析"));
    EXPECT_TRUE(h.boxes.has(QStringLiteral("info"), QStringLiteral("成功"), QStringLiteral("已删除流派「叙事疗法」")));
}

TEST(WindowDialogs, ToolbarButtonsOpenTheirWindows) {
    WindowHarness h(kWithKey);
    h.show();
    Toolbar* t = h.window->toolbar();

    t->export_btn->click();
    ASSERT_NE(h.window->export_menu(), nullptr);
    EXPECT_TRUE(h.window->export_menu()->menu()->isVisible());
    h.window->export_menu()->menu()->hide();

    // Client role, no saved rounds: the history button says so instead of opening a viewer.
    t->client_history_btn->click();
    // Only the text is compared; the kind and title of the box are left open.
    EXPECT_TRUE(std::any_of(h.boxes.calls.begin(), h.boxes.calls.end(), [](const auto& c) {
        return c.text == QStringLiteral("暂无咨询记录。结束咨询时可选择保存当前对话。");
    }));
    EXPECT_EQ(h.window->open_dialog(), nullptr);

    t->role_segment->segment_button(QStringLiteral("咨询师"))->click();
    t->manage_clients_btn->click();
    auto* manager = qobject_cast<ClientManagerDialog*>(h.window->open_dialog());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(manager->windowModality(), Qt::ApplicationModal);
    // A second click while it is open opens no second manager.
    t->manage_clients_btn->click();
    EXPECT_EQ(h.window->open_dialog(), manager);
    // The pointer comparison alone would miss a second manager that is not reported as the open
    // dialog, so the window's children are counted as well.
    EXPECT_EQ(h.window->findChildren<ClientManagerDialog*>().size(), 1);
}
