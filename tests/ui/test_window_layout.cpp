// SPDX-License-Identifier: GPL-3.0-or-later
// The window's columns at the smallest and the largest sizes: the supervisor column keeps a
// usable width (its title whole, the question box wider than its two buttons), and added height
// goes to the transcript and the supervisor's cards, not to the two input rows.
#include "test_main_window_fixture.h"
#include "ui/input_box.h"
#include "ui/question_box.h"
#include "ui/paned_window.h"
#include "ui/supervisor_panel.h"
#include "ui/supervisor_view.h"
#include "ui/transcript_view.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void resize_to(WindowHarness& h, const QSize& size) {
    h.window->resize(size);
    settle();
}

struct ColumnLook {
    int supervisor_width;
    int title_width;
    int title_wanted;
    int question_box_width;
    int question_row_width;
    int ask_width;
};

ColumnLook look(WindowHarness& h) {
    auto* title = h.window->supervisor_panel()->findChild<QLabel*>(QStringLiteral("supervisor_title"));
    QWidget* question_row = h.window->supervisor_entry()->parentWidget();
    return {h.window->supervisor_panel()->width(), title->width(), title->sizeHint().width(),
            h.window->supervisor_entry()->width(), question_row->width(),
            h.window->supervisor_send_btn()->width()};
}

void expect_usable(const ColumnLook& c) {
    EXPECT_GE(c.supervisor_width, 280);
    EXPECT_GE(c.title_width, c.title_wanted) << "the title is clipped";
    EXPECT_EQ(c.ask_width, 56) << "the ask button is cut";
    EXPECT_GT(c.question_box_width * 2, c.question_row_width) << "the question box is squeezed";
}

int input_row_height(WindowHarness& h) { return h.window->input_entry()->parentWidget()->parentWidget()->height(); }
int question_row_height(WindowHarness& h) { return h.window->supervisor_entry()->parentWidget()->height(); }

}  // namespace

TEST(WindowLayout, SupervisorColumnStaysUsableAtTheMinimumSize) {
    WindowHarness h;
    h.show();
    expect_usable(look(h));
    resize_to(h, h.window->minimumSize());
    ASSERT_EQ(h.window->size(), QSize(1200, 760));
    expect_usable(look(h));
}

TEST(WindowLayout, SupervisorColumnStaysUsableWhenTheWindowOpensAtTheMinimum) {
    WindowHarness h;
    h.window->resize(1200, 760);
    h.show();
    settle();
    expect_usable(look(h));
}

TEST(WindowLayout, AddedHeightGoesToTheTranscriptAndTheCards) {
    WindowHarness h;
    h.show();
    settle();
    const int input = input_row_height(h);
    const int question = question_row_height(h);
    const int transcript = h.window->chat_display()->height();
    const int cards = h.window->supervisor_suggestion()->height();
    const int supervisor = h.window->supervisor_panel()->width();
    // Maximised on a 1920x1080 desktop with its task bar: the whole available area.
    resize_to(h, QSize(1920, 1040 - 32));
    EXPECT_EQ(input_row_height(h), input);
    EXPECT_EQ(question_row_height(h), question);
    EXPECT_GT(h.window->chat_display()->height(), transcript + 100);
    EXPECT_GT(h.window->supervisor_suggestion()->height(), cards + 100);
    EXPECT_GE(h.window->supervisor_panel()->width(), supervisor);
    expect_usable(look(h));
}
