// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style_sheet.h"

#include "ui/theme.h"

#include <QWidget>

namespace tessomir::ui {

// Builds the application style sheet from a template by swapping its %NAME% marks for theme
// colours, and sets the widget properties that its selectors test. Frames are matched by object
// name, as in QFrame#status_bar, and special buttons by property, as in [primary="true"], so a
// name changed on one side only loses its look without an error. Where two rules weigh the same
// the later one wins, so the order of the rules in the template counts.
QString application_style_sheet() {
    // Theme-coloured controls: a pale green face with a green border, the light appearance.
    const QString sheet = QStringLiteral(R"(
QWidget { color: %TEXT%; }
QMainWindow, QDialog { background: %SURFACE%; }
QToolTip { background: #ffffe0; color: black; border: 1px solid black; }
QPushButton {
    background: #E8F5EE; color: %TEXT%; border: 1px solid #B7DEC8; border-radius: 6px;
    padding: 0 6px;
}
QPushButton:hover { background: #D4EDDF; }
QPushButton:pressed { background: #C1E4D0; }
QPushButton:disabled { color: %PLACEHOLDER%; background: %BG%; border-color: %BORDER%; }
QPushButton[primary="true"] {
    background: %PRIMARY%; color: #FFFFFF; border: none;
}
QPushButton[primary="true"]:hover { background: %PRIMARY_HOVER%; }
QPushButton[primary="true"]:disabled { background: #9CC9AF; color: #F3F4F6; }
QPushButton[secondary="true"] {
    background: %SURFACE%; color: %TEXT%; border: 1px solid %BORDER%;
}
QPushButton[secondary="true"]:hover { background: %BG%; }
QPushButton[segment="true"] {
    background: #E8F5EE; color: %TEXT%; border: 1px solid #B7DEC8; border-radius: 0; padding: 0 12px;
}
QPushButton[segment="true"]:hover { background: #D4EDDF; }
QPushButton[segment="true"]:checked { background: %PRIMARY%; color: #FFFFFF; border-color: %PRIMARY%; }
QPushButton[segment="true"]:checked:hover { background: %PRIMARY_HOVER%; }
QComboBox {
    background: #E8F5EE; border: 1px solid #B7DEC8; border-radius: 6px; padding: 0 8px;
}
QComboBox:hover { background: #D4EDDF; }
QComboBox QAbstractItemView {
    background: %SURFACE%; selection-background-color: %PRIMARY%; selection-color: #FFFFFF;
}
QCheckBox[switch="true"] { spacing: 8px; }
QCheckBox[switch="true"]::indicator {
    width: 30px; height: 16px; border-radius: 8px; background: #D1D5DB; border: 2px solid #D1D5DB;
}
QCheckBox[switch="true"]::indicator:checked {
    background: %PRIMARY%; border-color: %PRIMARY%;
}
QTextEdit, QPlainTextEdit { border: 1px solid %BORDER%; border-radius: 6px; background: %SURFACE%; }
QSplitter { background: %BG%; }
QSplitter::handle { background: %BORDER%; }
QSplitter::handle:hover { background: #B7DEC8; }
QFrame#toolbar { background: %SURFACE%; border-bottom: 1px solid %BORDER%; }
QFrame#status_bar { background: %BG%; }
QFrame#chat_container, QFrame#supervisor_container { background: %SURFACE%; border-radius: 8px; }
QFrame#quote_footnote, QFrame#supervisor_controls { background: transparent; }
QMenu { background: %SURFACE%; border: 1px solid %BORDER%; }
QMenu::item { padding: 6px 24px; }
QMenu::item:selected { background: %PRIMARY%; color: #FFFFFF; }
QScrollBar:vertical { background: transparent; width: 10px; }
QScrollBar::handle:vertical { background: #C7CCD3; border-radius: 4px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
)");
    // replace edits in place, so it works on a copy of the const template.
    QString out = sheet;
    // Each call returns the same string, so the whole chain edits out. A mark added to the
    // template needs its own replace here, or it stays in the sheet as plain text. The closing
    // percent sign is part of each mark, so %PRIMARY% does not match inside %PRIMARY_HOVER% and
    // the order of the calls is free.
    out.replace(QStringLiteral("%TEXT%"), Theme::COLOR_TEXT)
        .replace(QStringLiteral("%SURFACE%"), Theme::COLOR_SURFACE)
        .replace(QStringLiteral("%PLACEHOLDER%"), Theme::COLOR_PLACEHOLDER)
        .replace(QStringLiteral("%BG%"), Theme::COLOR_BG)
        .replace(QStringLiteral("%BORDER%"), Theme::COLOR_BORDER)
        .replace(QStringLiteral("%PRIMARY_HOVER%"), Theme::COLOR_PRIMARY_HOVER)
        .replace(QStringLiteral("%PRIMARY%"), Theme::COLOR_PRIMARY);
    return out;
}

// The boolean true matches the text "true" in the selector. Set it before the widget is first
// shown: a style sheet already applied does not by itself follow a later change of the property.
void mark_primary(QWidget* widget) { widget->setProperty("primary", true); }
// This does not take a primary mark off. A button with both marks matches both sets of rules, and
// the secondary face wins because its rule comes later.
void mark_secondary(QWidget* widget) { widget->setProperty("secondary", true); }

}  // namespace tessomir::ui
