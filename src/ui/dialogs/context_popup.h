// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client manager's borderless context pop-up. It closes on focus loss (a click
// elsewhere), on Escape, and when another pop-up opens; choosing an entry closes it first
// and then reports the entry.
#include <QFrame>
#include <QString>
#include <vector>

class QPushButton;

namespace tessomir::ui {

class ContextPopup : public QFrame {
    Q_OBJECT
public:
    enum class Entry { Choose, History, Progress, Edit, Upload, Delete };

    explicit ContextPopup(QWidget* owner);

    QPushButton* button(Entry entry) const;
    static QString entry_text(Entry entry);

signals:
    void chosen(tessomir::ui::ContextPopup::Entry entry);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<std::pair<Entry, QPushButton*>> buttons_;
};

}  // namespace tessomir::ui
