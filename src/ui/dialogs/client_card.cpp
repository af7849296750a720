// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/client_card.h"

#include "core/text.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tessomir::ui {

// Shows one client as a card and turns mouse presses on it into signals that carry the card's
// index. The constructor builds the label texts from the profile once, so a changed profile needs
// a new card, and installs the card as event filter on itself and its parts. The card does not
// select itself: its owner answers the signals and calls set_selected, which redraws the border.
QString ClientCardTexts::meta_line(const ClientProfile& profile) {
    const QString emotion = profile.emotion_state.isEmpty()
                                ? NO_EMOTION
                                : text::first_code_points(profile.emotion_state, EMOTION_CHARS);
    // One arg call fills all three places, so a percent sign with a digit inside the gender or
    // emotion stays as typed. Age 30, gender 女 and no emotion give "30岁 · 女 · 未填写情绪状态".
    return QStringLiteral("%1岁 · %2 · %3").arg(QString::number(profile.age), profile.gender, emotion);
}

QString ClientCardTexts::rounds_badge(const ClientProfile& profile) {
    return QStringLiteral("%1 轮记录").arg(profile.sessions.size());
}

ClientCard::ClientCard(int index, const ClientProfile& profile, QWidget* parent)
    : QFrame(parent), index_(index) {
    setObjectName(QStringLiteral("clientCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(8);

    avatar_ = new QLabel(ClientCardTexts::AVATAR, this);
    avatar_->setFixedWidth(40);
    avatar_->setAlignment(Qt::AlignCenter);
    style_label(avatar_, 22, Theme::COLOR_TEXT);
    row->addWidget(avatar_);

    column_ = new QWidget(this);
    column_->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* lines = new QVBoxLayout(column_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    name_ = new QLabel(profile.name, column_);
    style_label(name_, Theme::FONT_SIZE_LARGE, Theme::COLOR_TEXT, true);
    meta_ = new QLabel(ClientCardTexts::meta_line(profile), column_);
    style_label(meta_, Theme::FONT_SIZE_SMALL, Theme::COLOR_TEXT_SECONDARY);
    lines->addWidget(name_);
    lines->addWidget(meta_);
    row->addWidget(column_, 1);

    badge_ = new QLabel(ClientCardTexts::rounds_badge(profile), this);
    style_label(badge_, Theme::FONT_SIZE_SMALL, Theme::COLOR_ACCENT);
    row->addWidget(badge_, 0, Qt::AlignRight | Qt::AlignVCenter);

    // The card itself is in the list too, since presses on its margins and gaps reach no child.
    for (QObject* piece : {static_cast<QObject*>(this), static_cast<QObject*>(avatar_),
                           static_cast<QObject*>(column_), static_cast<QObject*>(name_),
                           static_cast<QObject*>(meta_), static_cast<QObject*>(badge_)}) {
        piece->installEventFilter(this);
    }
    // selected_ is already false, but this call also sets the card's first style sheet.
    set_selected(false);
}

void ClientCard::set_selected(bool selected) {
    selected_ = selected;
    const QString border = selected ? QStringLiteral("2px solid %1").arg(Theme::COLOR_PRIMARY)
                                    : QStringLiteral("1px solid %1").arg(Theme::COLOR_BORDER);
    // The object name keeps the border off the labels: QLabel derives from QFrame and would match
    // a plain QFrame rule.
    setStyleSheet(QStringLiteral("QFrame#clientCard { background: %1; border: %2; border-radius: 8px; }")
                      .arg(Theme::COLOR_SURFACE, border));
}

bool ClientCard::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            emit clicked(index_);
            // Returning true stops the event here, so a press on a label does not travel up to the
            // card and emit a second time.
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            emit context_requested(index_, mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Qt delivers a normal press before the double-click event, so clicked has already
            // been emitted for the same index.
            emit double_clicked(index_);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

}  // namespace tessomir::ui
