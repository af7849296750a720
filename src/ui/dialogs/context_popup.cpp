// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/context_popup.h"

#include "ui/progress_texts.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessomir::ui {

// Shows a pop-up column of six action buttons, with the deleting one set apart in the error colour
// below a thin line. The constructor makes the buttons through one local helper, which also
// records the entry and button pairs that the lookup by entry searches. A click closes the frame
// and then emits the entry, so whoever listens acts after the menu has gone; Escape closes it
// without emitting anything.
QString ContextPopup::entry_text(Entry entry) {
    switch (entry) {
    case Entry::Choose: return QStringLiteral("✓ 开始对话");
    case Entry::History: return QStringLiteral("📜 查看历史");
    case Entry::Progress: return ProgressTexts::POPUP_ENTRY;
    case Entry::Edit: return QStringLiteral("✏️ 编辑资料");
    case Entry::Upload: return QStringLiteral("📄 上传资料");
    case Entry::Delete: return QStringLiteral("🗑️ 删除来访者");
    }
    // Reached just for a value outside the enumerators. Without a default branch, compilers can
    // warn when a new entry has no text.
    return {};
}

ContextPopup::ContextPopup(QWidget* owner)
    : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Closing also destroys the pop-up, so a pointer kept elsewhere must notice the deletion, as
    // the manager's QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("contextPopup"));
    setStyleSheet(QStringLiteral("QFrame#contextPopup { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(Theme::COLOR_SURFACE, Theme::COLOR_BORDER));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);

    auto add_entry = [&](Entry entry, const QString& colour) {
        auto* b = new QPushButton(entry_text(entry), this);
        b->setFixedSize(150, 32);
        b->setFont(theme_font(Theme::FONT_SIZE_SMALL));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                        " border-radius: 4px; text-align: left; padding-left: 8px; }"
                                        " QPushButton:hover { background: %2; }")
                             .arg(colour, Theme::COLOR_BG));
        // The entry is captured by value because the handler outlives this helper call. Emitting
        // after close() works because delete-on-close defers the deletion to the event loop, so
        // the object still exists here.
        connect(b, &QPushButton::clicked, this, [this, entry] {
            close();
            emit chosen(entry);
        });
        column->addWidget(b);
        buttons_.emplace_back(entry, b);
    };
    add_entry(Entry::Choose, Theme::COLOR_TEXT);
    add_entry(Entry::History, Theme::COLOR_TEXT);
    add_entry(Entry::Progress, Theme::COLOR_TEXT);
    add_entry(Entry::Edit, Theme::COLOR_TEXT);
    add_entry(Entry::Upload, Theme::COLOR_TEXT);

    auto* separator = new QFrame(this);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::COLOR_BORDER));
    column->addSpacing(2);
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(6, 0, 6, 0);
    inset->addWidget(separator);
    column->addLayout(inset);
    column->addSpacing(2);

    add_entry(Entry::Delete, Theme::COLOR_ERROR);
}

QPushButton* ContextPopup::button(Entry entry) const {
    for (const auto& [e, b] : buttons_) {
        if (e == entry) {
            return b;
        }
    }
    return nullptr;
}

void ContextPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace tessomir::ui
