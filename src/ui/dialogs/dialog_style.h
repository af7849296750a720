// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small style-sheet builders shared by the dialogs.
#include <QString>

class QLabel;
class QPushButton;

namespace tessomir::ui {

// A flat button: face, text colour, hover face, optional 1 px border colour.
QString button_style(const QString& face, const QString& text, const QString& hover,
                     const QString& border = {}, int radius = 6);
void style_button(QPushButton* button, const QString& face, const QString& text,
                  const QString& hover, const QString& border = {});
void style_label(QLabel* label, int pixel_size, const QString& colour, bool bold = false);

}  // namespace tessomir::ui
