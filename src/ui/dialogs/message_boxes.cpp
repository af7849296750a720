// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/message_boxes.h"

#include "ui/qt_chinese.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tessomir::ui {
namespace {

// Answers the dialogs' questions with real modal Qt boxes, each call blocking in a nested event
// loop until the user responds. It holds no state of its own, so one shared instance serves all
// callers through the accessor at the end.
class StandardMessageBoxes final : public MessageBoxes {
public:
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        // No is the default button, so pressing Enter without thinking does not confirm.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    SaveChoice ask_save_discard_cancel(QWidget* parent, const QString& title, const QString& text) override {
        // Starts without standard buttons because the three below carry their own texts; the
        // result is therefore read from the clicked button, not from the value of exec().
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        // Named explicitly so that Escape and the window's close button both count as a click on
        // cancel.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save) return SaveChoice::Save;
        if (box.clickedButton() == discard) return SaveChoice::Discard;
        return SaveChoice::Cancel;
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
        // QFileDialog::getOpenFileName, with the dates of Qt's own dialog in Chinese.
        QFileDialog dialog(parent, title, directory, filters);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        use_default_locale_dates(dialog);
        // The check for an empty selection also guards constFirst() below, which needs at least
        // one element.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
    }
    std::optional<QString> get_text(QWidget* parent, const QString& title,
                                    const QString& prompt) override {
        // Tells a cancelled dialog from a confirmed empty field: OK on an empty line returns an
        // empty text, Cancel returns nullopt.
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
        if (!ok) {
            return std::nullopt;
        }
        return text;
    }
};

}  // namespace

MessageBoxes& standard_message_boxes() {
    // Built on the first call and kept until the program ends, so dialogs may hold the reference
    // for their whole life.
    static StandardMessageBoxes boxes;
    return boxes;
}

}  // namespace tessomir::ui
