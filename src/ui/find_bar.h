// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The find bar over the transcript (Ctrl+F): a search field, the match count ("3/12"), previous
// and next. It searches the whole transcript, across cards, and marks the matches with extra
// selections, so the document itself is never edited. Escape closes it.
#include <QFrame>
#include <QList>
#include <QTextCursor>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace tessomir::ui {

class FindBar : public QFrame {
    Q_OBJECT
public:
    // Floats at the top-right corner of `view`, hidden until open() is called.
    explicit FindBar(QTextEdit* view);

    void open();    // shows the bar, focuses and selects the field
    void close_bar();  // hides it, drops the marks, gives the focus back to the view
    void find_next();
    void find_previous();

    QLineEdit* field() const { return field_; }
    QLabel* count_label() const { return count_; }
    QPushButton* next_button() const { return next_; }
    QPushButton* previous_button() const { return previous_; }
    // The matches in document order, and the current one's position in them (-1 for none).
    const QList<QTextCursor>& matches() const { return matches_; }
    int current() const { return current_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();          // the field's text changed, or the transcript did
    void go_to(int index);
    void mark();
    void place();

    QTextEdit* view_;
    QLineEdit* field_;
    QLabel* count_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* close_;
    QList<QTextCursor> matches_;
    int current_ = -1;
    bool search_queued_ = false;
};

}  // namespace tessomir::ui
