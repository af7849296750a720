// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/scroll_page.h"

#include <QScrollArea>
#include <QWidget>

namespace tessomir::ui {

// Wraps a content widget in a borderless, see-through scroll area and returns it; the area takes
// ownership of the content through setWidget, so the content is deleted with it, and parent owns
// the area.
QScrollArea* scroll_page(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The dialog's own background shows through.
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    area->setWidget(content);
    return area;
}

}  // namespace tessomir::ui
