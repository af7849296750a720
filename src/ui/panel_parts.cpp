// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel_parts.h"

namespace tessomir::ui {

QFrame* plain_frame(QWidget* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

// The fixed size keeps layouts from stretching the button, but it also means that a longer text or
// larger font does not widen it; callers choose w and h to fit.
QPushButton* make_button(const QString& text, int w, int h, int font_size, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(w, h);
    button->setFont(theme_font(font_size));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void add_boxed_buttons(QHBoxLayout* row, QWidget* parent, std::initializer_list<QPushButton*> buttons,
                       const QMargins& margins) {
    for (QPushButton* button : buttons) {
        auto* box = new QWidget(parent);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(margins);
        // Adding the button to the box's layout reparents it to the box, so the box owns it from
        // here on, whatever parent it was made with.
        layout->addWidget(button);
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
}

}  // namespace tessomir::ui
