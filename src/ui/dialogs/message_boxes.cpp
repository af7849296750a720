/*
 * Implements the MessageBoxes interface with Qt's static dialog functions, each of which blocks
 * until the user answers. The class is private to this file and keeps no state, so callers share
 * one instance through standard_message_boxes().
 */
#include "ui/dialogs/message_boxes.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tessomir::ui {
namespace {

class StandardMessageBoxes final : public MessageBoxes {
public:
    // No is the default button, so a hasty Enter declines; any result other than Yes counts as
    // false.
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    void info(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
    QString open_file(QWidget* parent, const QString& title, const QString& filters,
                      const QString& directory) override {
        // Qt takes the directory before the filters, the reverse of this interface.
        return QFileDialog::getOpenFileName(parent, title, directory, filters);
    }
    std::optional<QString> get_text(QWidget* parent, const QString& title,
                                    const QString& prompt) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
        // The flag tells a cancel from a confirmed empty line, which returns "" rather than
        // nullopt.
        if (!ok) {
            return std::nullopt;
        }
        return text;
    }
};

}  // namespace

MessageBoxes& standard_message_boxes() {
    // Created on the first call and kept until the program ends, so dialogs may hold the
    // reference.
    static StandardMessageBoxes boxes;
    return boxes;
}

}  // namespace tessomir::ui
