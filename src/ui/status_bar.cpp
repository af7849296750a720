// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status_bar.h"

#include "engine/scheduler.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tessomir::ui {

// Shows a lasting status text at the left and a hint at the right that may clear itself. Every
// change of the hint goes through set_hint, which cancels a pending clear timer first; flash_hint
// then starts a new one and keeps its id in hint_after_id_. That id is set only while a timer is
// pending. The scheduler is held by reference and must outlive the bar, whose destructor still
// uses it. The free function status_text composes the text for the left side.
StatusBar::StatusBar(Scheduler& scheduler, QWidget* parent)
    : QFrame(parent), scheduler_(scheduler) {
    setObjectName(QStringLiteral("status_bar"));
    setFixedHeight(HEIGHT);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QString style = QStringLiteral("color: %1; background: transparent;");
    status_label_ = new QLabel(this);
    status_label_->setObjectName(QStringLiteral("status_label"));
    status_label_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    status_label_->setStyleSheet(style.arg(Theme::COLOR_TEXT_SECONDARY));
    status_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_label_->setContentsMargins(10, 0, 10, 0);

    status_hint_ = new QLabel(this);
    status_hint_->setObjectName(QStringLiteral("status_hint"));
    status_hint_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    status_hint_->setStyleSheet(style.arg(Theme::COLOR_ACCENT));
    status_hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_hint_->setContentsMargins(10, 0, 10, 0);

    // Long texts must not push the bar wider than the window; they are cut instead.
    for (QLabel* label : {status_label_, status_hint_}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Equal stretch with ignored width hints gives each label half of the bar, however long its
    // text is.
    layout->addWidget(status_label_, 1);
    layout->addWidget(status_hint_, 1);
}

StatusBar::~StatusBar() {
    // The pending callback captures this, so it must not fire once the bar is gone.
    if (hint_after_id_) {
        scheduler_.cancel(*hint_after_id_);
    }
}

void StatusBar::set_status(const QString& text) { status_label_->setText(text); }
QString StatusBar::status_text() const { return status_label_->text(); }

void StatusBar::set_hint(const QString& text) {
    if (hint_after_id_) {
        scheduler_.cancel(*hint_after_id_);
        hint_after_id_.reset();
    }
    status_hint_->setText(text);
}

void StatusBar::clear_hint() { set_hint(QString()); }

void StatusBar::flash_hint(const QString& text, int duration_ms) {
    // Runs before the new timer is stored; the other way round it would cancel the timer just
    // started.
    set_hint(text);
    hint_after_id_ = scheduler_.single_shot(duration_ms, [this] {
        // The timer has fired: forget it before clearing so set_hint cancels nothing.
        hint_after_id_.reset();
        clear_hint();
    });
}

QString StatusBar::hint_text() const { return status_hint_->text(); }

}  // namespace tessomir::ui

#include "core/constants.h"
#include "engine/client_styles.h"

namespace tessomir::ui {

QString status_text(const QString& role, const QString& approach, const QString& gender_word,
                    const QString* client_name, const QString& client_style) {
    if (role == Role::COUNSELOR) {
        // Both values go into one arg call, which fills the places in a single pass, so a client
        // name containing "%2" is left as it is.
        QString text = QStringLiteral("咨询师 | 来访者: %1 | %2 | 来访者音色: 随机")
                           .arg(client_name ? *client_name : QStringLiteral("未选择"), approach);
        // An empty or default style adds nothing to the text.
        if (!client_style.isEmpty() && client_style != DEFAULT_CLIENT_STYLE) {
            text += QStringLiteral(" | 风格: ") + client_style;
        }
        return text;
    }
    return QStringLiteral("来访者 | %1 | 咨询师音色: %2").arg(approach, gender_word);
}

}  // namespace tessomir::ui
