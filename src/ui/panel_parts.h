// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small builders the window's columns share: plain frames, fixed-size buttons, boxed button
// rows and the framed read-only card panes.
#include "engine/scheduler.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>

namespace tessomir::ui {

// A frame with square corners and no layout spacing of its own.
QFrame* plain_frame(QWidget* parent, const QString& name);

QPushButton* make_button(const QString& text, int w, int h, int font_size, QWidget* parent);

// Each button in a box of its own with the given margins, centred vertically in the row.
void add_boxed_buttons(QHBoxLayout* row, QWidget* parent, std::initializer_list<QPushButton*> buttons,
                       const QMargins& margins);

// A card pane in a frame of its own with a 5 px margin: read-only but selectable, its card
// times read from the window's clock.
template <class View>
View* add_card_pane(QWidget* paned, const QString& frame_name, const QString& view_name, bool border,
                    Scheduler& scheduler, QFrame*& frame) {
    frame = plain_frame(paned, frame_name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* view = new View(frame);
    view->set_clock([&scheduler] { return scheduler.now(); });
    view->setObjectName(view_name);
    view->setStyleSheet(QStringLiteral("QTextEdit { background: %1; border: %2; }")
                            .arg(Theme::COLOR_BG,
                                 border ? QStringLiteral("1px solid ") + Theme::COLOR_BORDER
                                        : QStringLiteral("none")));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(view);
    return view;
}

}  // namespace tessomir::ui
