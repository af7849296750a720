#pragma once
// "关于Tessomir": the logo (or "🧠" when the image file is missing), the name, a separator,
// the welcome text and "关闭".
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace tessomir::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // logo_path: empty means the logo compiled into the program (resource images/logo.png).
    explicit AboutDialog(QWidget* owner, QString logo_path = {});

    static QString about_text();
    QLabel* logo_label() const { return logo_; }
    QTextEdit* text_view() const { return text_; }
    QPushButton* close_button() const { return close_; }

private:
    QLabel* logo_ = nullptr;
    QTextEdit* text_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tessomir::ui
