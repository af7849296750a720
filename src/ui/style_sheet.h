// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The light appearance with the green theme, as one application style sheet. Widgets opt into
// the special looks through dynamic properties: "primary" (green face, white text),
// "secondary" (white face, grey border), "segment" (role segment halves), "switch" (check
// boxes drawn as switches).
#include <QString>

class QWidget;

namespace tessomir::ui {

QString application_style_sheet();

// Marks a button as primary or secondary; the style sheet does the rest.
void mark_primary(QWidget* widget);
void mark_secondary(QWidget* widget);

}  // namespace tessomir::ui
