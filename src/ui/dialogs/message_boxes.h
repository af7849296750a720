// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal boxes and small standard dialogs the dialogs open. Behind an interface so widget
// tests answer them from a script instead of blocking in a nested event loop.
#include "engine/view.h"

#include <QString>
#include <optional>

class QWidget;

namespace tessomir::ui {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Yes/no question; closing the box counts as No.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // "保存" / "不保存" / "取消"; Escape or closing the box is Cancel.
    virtual SaveChoice ask_save_discard_cancel(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // Open-file dialog starting in `directory`; an empty text when cancelled. filters: Qt's
    // ";;"-separated form.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& filters,
                              const QString& directory) = 0;
    // Single-line text input; nullopt when cancelled or closed.
    virtual std::optional<QString> get_text(QWidget* parent, const QString& title,
                                            const QString& prompt) = 0;
};

// QMessageBox, QFileDialog and QInputDialog.
MessageBoxes& standard_message_boxes();

}  // namespace tessomir::ui
