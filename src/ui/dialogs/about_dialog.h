// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "关于Tessomir": the logo (or "🧠" when the image file is missing), the name, a separator,
// the welcome text, the facts (version, Qt version, the data directory as a link that opens
// it in the file manager, the licence) and "关闭", at the size its content needs.
#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

namespace tessomir::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // logo_path: empty means the logo compiled into the program (resource images/logo.png).
    // data_dir: empty means the program's data directory.
    explicit AboutDialog(QWidget* owner, QString logo_path = {}, QString data_dir = {});

    static QString about_text();
    static QString licence_text();
    QLabel* logo_label() const { return logo_; }
    QLabel* version_label() const { return version_; }
    QLabel* qt_version_label() const { return qt_version_; }
    QLabel* data_dir_label() const { return data_dir_; }
    QLabel* licence_label() const { return licence_; }
    // What a click on the data directory does; the default opens it with QDesktopServices.
    void set_folder_opener(std::function<void(const QUrl&)> opener) { open_folder_ = std::move(opener); }
    QTextEdit* text_view() const { return text_; }
    QPushButton* close_button() const { return close_; }

private:
    QLabel* logo_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* qt_version_ = nullptr;
    QLabel* data_dir_ = nullptr;
    QLabel* licence_ = nullptr;
    std::function<void(const QUrl&)> open_folder_;
    QTextEdit* text_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tessomir::ui
