// SPDX-License-Identifier: GPL-3.0-or-later
// The client-style selector of toolbar row 1: where it stands in each role, its tooltip, the
// status text, and the choice remembered at the next start.
#include "support/platform_traits.h"
#include "support/test_context.h"
#include "test_main_window_fixture.h"

#include "engine/client_styles.h"
#include "ui/status_bar.h"
#include "ui/tool_tip.h"
#include "ui/toolbar.h"
#include "ui/ui_settings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

// The client-style menu is driven through a real main window and followed to what it changes: the
// engine's style, its first message, the status text, the tooltip and the stored choice. A test
// clicks a role segment, then picks a style by setting the menu's index and emitting its
// activation signal, and afterwards reads both window and engine. The selector is shown in the
// counsellor role, so that role is entered before a style is picked. WindowHarness serves the
// tests that need one window, while Start opens windows one after another over a shared home,
// which is how remembering is checked.
const QString kCounsellor = QStringLiteral("咨询师");
const QString kClient = QStringLiteral("来访者");

// Clicking the segment button takes the same signal path as a user would. The pending events are
// then run, so visibility and positions can be read straight after the call.
void choose_role(WindowHarness& h, const QString& role) {
    h.window->toolbar()->role_segment->segment_button(role)->click();
    QApplication::processEvents();
}

// As a user picks an entry of the menu.
void choose_style(Toolbar* toolbar, const QString& style) {
    QComboBox* menu = toolbar->client_style_menu;
    const int index = menu->findText(style);
    // findText gives -1 for a name the menu does not hold. The assertion leaves only this helper,
    // so the calling test goes on with the old style and fails at its own checks too.
    ASSERT_GE(index, 0) << style.toStdString();
    menu->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal has to
    // be sent by hand for slots connected to it to run.
    emit menu->activated(index);
    QApplication::processEvents();
}

// Positions are mapped into the row, so widgets nested at different depths can be compared. mapTo
// needs the row to be an ancestor of the widget.
int x_in_row(Toolbar* toolbar, QWidget* w) {
    return w->mapTo(toolbar->findChild<QWidget*>(QStringLiteral("toolbar_row1")), QPoint(0, 0)).x();
}

// A window and engine started in a home that outlives them, so a second start sees what the
// first one stored.
struct Start {
    // The window comes first because the engine is handed a reference to it. Both use the
    // scheduler, which is a member declared before them and so already exists.
    explicit Start(const test::TempHome& home) {
        window = std::make_unique<MainWindow>(scheduler, &boxes);
        AppContext context = test::test_context(home);
        app = std::make_unique<CounselingApp>(*window, scheduler, pool, std::move(context));
    }
    // The engine goes before the window it was given by reference. The scheduler, pool and boxes
    // are members and outlive both.
    ~Start() {
        app.reset();
        window.reset();
    }
    test::ManualScheduler scheduler;
    test::InlineWorkerPool pool;
    test::ScriptedBoxes boxes;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<CounselingApp> app;
};

}  // namespace

TEST(ClientStyleSelector, ShownAfterTheClientControlsInTheCounsellorRoleOnly) {
    WindowHarness h;
    h.show();
    Toolbar* t = h.window->toolbar();
    EXPECT_EQ(t->client_style_label->text(), QStringLiteral("来访者风格"));
    QStringList items;
    for (int i = 0; i < t->client_style_menu->count(); ++i) items << t->client_style_menu->itemText(i);
    EXPECT_EQ(items, client_style_names());
    EXPECT_EQ(t->client_style_menu->currentText(), QStringLiteral("默认"));

    // isVisibleTo tells whether the widget would show along with the window, so false means that
    // it, or a parent inside the window, is hidden itself.
    EXPECT_FALSE(t->client_style_label->isVisibleTo(h.window.get()));
    EXPECT_FALSE(t->client_style_menu->isVisibleTo(h.window.get()));

    // The second round shows that hiding and showing again keeps the order of the row.
    for (int round = 0; round < 2; ++round) {
        choose_role(h, kCounsellor);
        ASSERT_TRUE(t->client_style_label->isVisible());
        ASSERT_TRUE(t->client_style_menu->isVisible());
        // Left to right: client button, style label, style menu, therapy label.
        EXPECT_LT(x_in_row(t, t->manage_clients_btn), x_in_row(t, t->client_style_label)) << round;
        EXPECT_LT(x_in_row(t, t->client_style_label), x_in_row(t, t->client_style_menu)) << round;
        EXPECT_LT(x_in_row(t, t->client_style_menu), x_in_row(t, t->therapy_label)) << round;
        // Layouts leave hidden widgets out of their minimum, so the width is measured while the
        // selector is showing.
        EXPECT_LE(t->findChild<QWidget*>(QStringLiteral("toolbar_row1"))->minimumSizeHint().width(),
                  MainWindow::MIN_WIDTH) << "row 1 still fits the smallest window";
        choose_role(h, kClient);
        EXPECT_FALSE(t->client_style_label->isVisibleTo(h.window.get())) << round;
        EXPECT_FALSE(t->client_style_menu->isVisibleTo(h.window.get())) << round;
    }
}

TEST(ClientStyleSelector, ChoiceReachesEngineStatusTooltipAndSettings) {
    WindowHarness h;
    h.show();
    choose_role(h, kCounsellor);
    Toolbar* t = h.window->toolbar();
    ToolTip* tip = h.window->client_style_tooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), client_style(QStringLiteral("默认")).tooltip);
    // The text without a style part. A style other than the default appends to it, so the later
    // checks are built from this string.
    const QString plain = QStringLiteral("咨询师 | 来访者: 未选择 | 认知行为 | 来访者音色: 随机");
    EXPECT_EQ(h.window->status_bar()->status_text(), plain);

    choose_style(t, QStringLiteral("情绪化"));
    EXPECT_EQ(h.app->client_style(), QStringLiteral("情绪化"));
    EXPECT_TRUE(h.app->messages()[0].content.endsWith(client_style_paragraph(QStringLiteral("情绪化"))));
    EXPECT_EQ(h.window->status_bar()->status_text(), plain + QStringLiteral(" | 风格: 情绪化"));
    EXPECT_EQ(tip->text(), QStringLiteral("情绪化：来访者心烦、易激惹，可能反驳或顶撞咨询师"));

    // The hover is simulated with an Enter event, and the manual scheduler is moved on by 500 ms
    // instead of waiting in real time.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(t->client_style_menu, &enter);
    h.scheduler.advance(500);
    ASSERT_NE(tip->tip_window(), nullptr);
    EXPECT_EQ(tip->tip_window()->text(), tip->text());
    choose_style(t, QStringLiteral("寡言"));
    EXPECT_EQ(tip->tip_window()->text(), client_style(QStringLiteral("寡言")).tooltip) << "a shown tip follows";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(t->client_style_menu, &leave);

    // The style stays with the trainee through a role switch but only the counsellor role shows it.
    choose_role(h, kClient);
    EXPECT_EQ(h.window->status_bar()->status_text(), QStringLiteral("来访者 | 认知行为 | 咨询师音色: 女"));
    choose_role(h, kCounsellor);
    EXPECT_EQ(h.window->status_bar()->status_text(), plain + QStringLiteral(" | 风格: 寡言"));
    EXPECT_TRUE(h.app->messages()[0].content.endsWith(client_style_paragraph(QStringLiteral("寡言"))));

    // Going back to the default takes the style part away again, leaving exactly the text from the
    // start.
    choose_style(t, QStringLiteral("默认"));
    EXPECT_EQ(h.window->status_bar()->status_text(), plain);

    // Kept in the per-user config location inside this test's home, not in the settings file.
    if (test::folders_follow_home()) {
        // The added slash keeps a sibling folder from matching: with a home of /tmp/a, the path
        // /tmp/ab/x must not count as inside.
        EXPECT_TRUE(ui_settings_file().startsWith(h.home.home() + QLatin1Char('/'))) << ui_settings_file().toStdString();
    }
    EXPECT_FALSE(h.settings_bytes().contains("client_style"));
}

// The client is passed by pointer, and null reads as 未选择. Every row passes the voice 女, yet it
// appears only in the client role; the counsellor rows show 随机. The style part is left out for 默认
// and in the client role.
TEST(ClientStyleSelector, StatusTextAppendsTheStyleInTheCounsellorRole) {
    const QString name = QStringLiteral("李明");
    const struct {
        QString role;
        const QString* client;
        QString style;
        QString expected;
    } cases[] = {
        {kCounsellor, &name, QStringLiteral("讨好"), QStringLiteral("咨询师 | 来访者: 李明 | 认知行为 | 来访者音色: 随机 | 风格: 讨好")},
        {kCounsellor, nullptr, QStringLiteral("跑题"), QStringLiteral("咨询师 | 来访者: 未选择 | 认知行为 | 来访者音色: 随机 | 风格: 跑题")},
        {kCounsellor, &name, QStringLiteral("默认"), QStringLiteral("咨询师 | 来访者: 李明 | 认知行为 | 来访者音色: 随机")},
        {kClient, nullptr, QStringLiteral("讨好"), QStringLiteral("来访者 | 认知行为 | 咨询师音色: 女")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status_text(c.role, QStringLiteral("认知行为"), QStringLiteral("女"), c.client, c.style), c.expected)
            << c.expected.toStdString();
    }
}

TEST(ClientStyleSelector, ChoiceIsRememberedAtTheNextStart) {
    test::TempHome home;
    {
        // The inner scope ends the first window and engine before the second start reads what was
        // stored.
        Start first(home);
        EXPECT_EQ(first.app->client_style(), QStringLiteral("默认")) << "nothing stored yet";
        first.window->toolbar()->role_segment->segment_button(kCounsellor)->click();
        choose_style(first.window->toolbar(), QStringLiteral("话多"));
    }
    Start second(home);
    EXPECT_EQ(second.app->client_style(), QStringLiteral("话多"));
    EXPECT_EQ(second.window->toolbar()->client_style_menu->currentText(), QStringLiteral("话多"));
    EXPECT_EQ(second.window->client_style_tooltip()->text(), client_style(QStringLiteral("话多")).tooltip);
    // The style's paragraph is looked for in the counsellor role, so the role is set before the
    // first message is read.
    second.app->set_role(kCounsellor);
    EXPECT_TRUE(second.app->messages()[0].content.endsWith(client_style_paragraph(QStringLiteral("话多"))));
}

TEST(ClientStyleSelector, UnknownStoredStyleStartsOnTheDefault) {
    test::TempHome home;
    {
        // QSettings writes pending changes at the latest when it is destroyed, so the scope puts
        // the value on disk before the engine starts. 古怪 is not a known style, and both engine and
        // menu must fall back to 默认.
        QSettings settings(ui_settings_file(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("client_style"), QStringLiteral("古怪"));
    }
    Start start(home);
    EXPECT_EQ(start.app->client_style(), QStringLiteral("默认"));
    EXPECT_EQ(start.window->toolbar()->client_style_menu->currentText(), QStringLiteral("默认"));
}
