// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/find_bar.h"

#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace tessomir::ui {

namespace {
// Searches the text of a QTextEdit from a small bar laid over its top right corner. search
// collects all matches as cursors in matches_, go_to makes one of them current and scrolls to it,
// and mark paints them and updates the counter. Typing, changes to the document and opening the
// bar lead to search, while Enter, Shift+Enter and the arrow buttons step through the matches
// already found. current_ is an index into matches_, or -1 when there is none.
const QString kPlaceholder = QStringLiteral("查找对话内容");
const QColor kMatch(QStringLiteral("#FDE68A"));
const QColor kCurrent(QStringLiteral("#F59E0B"));
constexpr int kMargin = 8;

QPushButton* bar_button(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(28, 26);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);  // Enter in the field is what moves on
    return b;
}
}  // namespace

// The bar is a child of the view, not of its viewport, so it stays put while the text scrolls and
// is deleted with the view.
FindBar::FindBar(QTextEdit* view) : QFrame(view), view_(view) {
    setObjectName(QStringLiteral("find_bar"));
    setStyleSheet(QStringLiteral("QFrame#find_bar { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(Theme::CARD_BG, Theme::COLOR_BORDER));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("find_field"));
    field_->setPlaceholderText(kPlaceholder);
    field_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    field_->setMinimumWidth(180);
    count_ = new QLabel(QStringLiteral("0/0"), this);
    count_->setObjectName(QStringLiteral("find_count"));
    count_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    count_->setMinimumWidth(48);
    count_->setAlignment(Qt::AlignCenter);
    previous_ = bar_button(QStringLiteral("↑"), QStringLiteral("上一个（Shift+Enter）"), this);
    next_ = bar_button(QStringLiteral("↓"), QStringLiteral("下一个（Enter）"), this);
    close_ = bar_button(QStringLiteral("✕"), QStringLiteral("关闭（Esc）"), this);
    row->addWidget(field_, 1);
    row->addWidget(count_);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(close_);

    connect(field_, &QLineEdit::textChanged, this, &FindBar::search);
    connect(previous_, &QPushButton::clicked, this, &FindBar::find_previous);
    connect(next_, &QPushButton::clicked, this, &FindBar::find_next);
    connect(close_, &QPushButton::clicked, this, &FindBar::close_bar);
    // A redraw of the transcript replaces its text: search again once it is done.
    connect(view_->document(), &QTextDocument::contentsChanged, this, [this] {
        // isHidden reflects the bar's own hide and show, not whether its window is visible. The
        // flag merges a burst of changes: 50 edits in one redraw lead to one search.
        if (isHidden() || search_queued_) return;
        search_queued_ = true;
        // A zero timer fires once control is back in the event loop, after the edit in progress.
        // With this object as context, it is dropped if the bar is destroyed first.
        QTimer::singleShot(0, this, [this] {
            search_queued_ = false;
            // The bar may have been closed between queuing and firing; searching then would bring
            // the marks back.
            if (!isHidden()) search();
        });
    });
    field_->installEventFilter(this);
    view_->installEventFilter(this);
    hide();
}

// The last term is still in the field. It is searched at once and selected, so typing replaces it.
void FindBar::open() {
    show();
    raise();
    place();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    search();
}

void FindBar::close_bar() {
    hide();
    // Dropping the matches as well as the marks means the next opening starts at the first match.
    matches_.clear();
    current_ = -1;
    view_->setExtraSelections({});
    view_->setFocus(Qt::OtherFocusReason);
}

// For example, with matches at 10, 40 and 90 and the one at 40 current, a longer term that matches
// only at 10 and 90 moves to 90. If nothing lies at or after the old place, the first match
// becomes current.
void FindBar::search() {
    // Keep the place: the match at or after the current one's start stays current.
    const int anchor = current_ >= 0 && current_ < matches_.size() ? matches_.at(current_).selectionStart() : -1;
    matches_.clear();
    current_ = -1;
    const QString term = field_->text();
    if (!term.isEmpty()) {
        QTextDocument* doc = view_->document();
        QTextCursor c = doc->find(term, 0);
        while (!c.isNull()) {
            matches_.append(c);
            // Searching on from a cursor with a selection starts behind that selection, so matches
            // do not overlap and the loop advances: "aa" is found twice in "aaaa".
            c = doc->find(term, c);
        }
    }
    if (!matches_.isEmpty()) {
        int start = 0;
        for (int i = 0; anchor >= 0 && i < matches_.size(); ++i) {
            if (matches_.at(i).selectionStart() >= anchor) {
                start = i;
                break;
            }
        }
        go_to(start);
    } else {
        // Without matches this clears old marks and sets the counter to 0/0.
        mark();
    }
}

void FindBar::find_next() {
    if (!matches_.isEmpty()) go_to((current_ + 1) % matches_.size());
}

void FindBar::find_previous() {
    // The size is added because % keeps the sign in C++: from match 0 of 3, (0 - 1 + 3) % 3 gives
    // 2, whereas -1 % 3 would give -1.
    if (!matches_.isEmpty()) go_to((current_ - 1 + matches_.size()) % matches_.size());
}

// The index must be valid for matches_; callers check that the list is not empty.
void FindBar::go_to(int index) {
    current_ = index;
    mark();
    // Bring the match into view without moving the view's own selection.
    const QRect r = view_->cursorRect(matches_.at(index));
    QScrollBar* bar = view_->verticalScrollBar();
    const int viewport_h = view_->viewport()->height();
    // The rectangle is in viewport coordinates, and the strip behind the bar counts as out of
    // view. A match centred at y 500 in a viewport 400 high scrolls by 500 - 200 = 300, which puts
    // it in the middle; the scroll bar limits the value at the ends.
    if (r.top() < height() + kMargin || r.bottom() > viewport_h) {
        bar->setValue(bar->value() + r.center().y() - viewport_h / 2);
    }
}

// Extra selections are painted over the text and leave the document unchanged. Formatting the
// document itself would emit contentsChanged and queue another search each time.
void FindBar::mark() {
    QList<QTextEdit::ExtraSelection> marks;
    for (int i = 0; i < matches_.size(); ++i) {
        QTextEdit::ExtraSelection s;
        s.cursor = matches_.at(i);
        s.format.setBackground(i == current_ ? kCurrent : kMatch);
        marks.append(s);
    }
    view_->setExtraSelections(marks);
    count_->setText(QStringLiteral("%1/%2").arg(matches_.isEmpty() ? 0 : current_ + 1).arg(matches_.size()));
}

void FindBar::place() {
    // Sized first, because the position depends on the width: with the viewport's right edge at
    // 599 and a bar 320 wide, x is 599 - 320 - 8 = 271.
    adjustSize();
    const QRect area = view_->viewport()->geometry();
    move(area.right() - width() - kMargin, area.top() + kMargin);
}

// Sees the events of the field and the view before they do. Returning true uses up the key, so Esc
// closes only the bar and does not travel on to the window around it.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close_bar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            (key->modifiers() & Qt::ShiftModifier) ? find_previous() : find_next();
            return true;
        }
    } else if (watched == view_ && event->type() == QEvent::Resize && !isHidden()) {
        // Not used up: the event goes on, and the view still does its own resizing.
        place();
    } else if (watched == view_ && event->type() == QEvent::KeyPress && !isHidden() &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close_bar();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tessomir::ui
