// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog's content in a frameless scroll area: where the screen leaves the window less room
// than the content needs, the content scrolls instead of being squeezed or cut off.
class QScrollArea;
class QWidget;

namespace tessomir::ui {

// Puts content into a new scroll area (a child of parent) that resizes it to its viewport and
// shows scroll bars only when the content does not fit.
QScrollArea* scroll_page(QWidget* content, QWidget* parent);

}  // namespace tessomir::ui
