// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One profile card of the client manager. Every piece of the card (frame, avatar, column,
// name, meta line, badge) answers the same three pointer actions.
#include "core/records.h"

#include <QFrame>

class QLabel;

namespace tessomir::ui {

namespace ClientCardTexts {
inline const QString AVATAR = QStringLiteral("👤");
inline const QString NO_EMOTION = QStringLiteral("未填写情绪状态");
inline constexpr int EMOTION_CHARS = 24;
QString meta_line(const ClientProfile& profile);      // {age}岁 · {gender} · {emotion}
QString rounds_badge(const ClientProfile& profile);   // {n} 轮记录
}  // namespace ClientCardTexts

class ClientCard : public QFrame {
    Q_OBJECT
public:
    ClientCard(int index, const ClientProfile& profile, QWidget* parent = nullptr);

    int index() const { return index_; }
    void set_selected(bool selected);
    bool is_selected() const { return selected_; }

    QLabel* avatar_label() const { return avatar_; }
    QLabel* name_label() const { return name_; }
    QLabel* meta_label() const { return meta_; }
    QLabel* badge_label() const { return badge_; }
    QWidget* column() const { return column_; }

signals:
    void clicked(int index);
    void double_clicked(int index);
    void context_requested(int index, QPoint global_pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int index_;
    bool selected_ = false;
    QLabel* avatar_ = nullptr;
    QWidget* column_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* meta_ = nullptr;
    QLabel* badge_ = nullptr;
};

}  // namespace tessomir::ui
