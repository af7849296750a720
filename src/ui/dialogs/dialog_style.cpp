// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/dialog_style.h"

#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>

namespace tessomir::ui {

// Turns colours and sizes into style-sheet text and applies it to buttons and labels. An empty
// border colour becomes "none", while "#CCCCCC" becomes "1px solid #CCCCCC"; the button helper
// passes no radius and so gets the default of 6.
QString button_style(const QString& face, const QString& text, const QString& hover,
                     const QString& border, int radius) {
    const QString edge = border.isEmpty() ? QStringLiteral("none")
                                          : QStringLiteral("1px solid %1").arg(border);
    return QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: %4px; }"
                          " QPushButton:hover { background: %5; }")
        .arg(face, text, edge, QString::number(radius), hover);
}

void style_button(QPushButton* button, const QString& face, const QString& text,
                  const QString& hover, const QString& border) {
    // Replaces whatever sheet the button had, so further rules for it must be set afterwards or
    // merged.
    button->setStyleSheet(button_style(face, text, hover, border));
    button->setCursor(Qt::PointingHandCursor);
}

void style_label(QLabel* label, int pixel_size, const QString& colour, bool bold) {
    label->setFont(theme_font(pixel_size, bold));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
}

}  // namespace tessomir::ui
