// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar: the status text at the left, the hint at the right, fixed at 28 px.
// A hint either stays until replaced or is flashed with one pending clear timer; a later
// hint always replaces an earlier one and an old timer never clears a newer hint.
#include <QFrame>
#include <optional>

class QLabel;

namespace tessomir {
class Scheduler;
}

namespace tessomir::ui {

class StatusBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 28;
    static constexpr int DEFAULT_FLASH_MS = 4000;

    explicit StatusBar(Scheduler& scheduler, QWidget* parent = nullptr);
    ~StatusBar() override;

    void set_status(const QString& text);
    QString status_text() const;

    void set_hint(const QString& text);
    void clear_hint();
    void flash_hint(const QString& text, int duration_ms = DEFAULT_FLASH_MS);
    QString hint_text() const;

    QLabel* status_label() const { return status_label_; }
    QLabel* status_hint() const { return status_hint_; }

private:
    Scheduler& scheduler_;
    QLabel* status_label_;
    QLabel* status_hint_;
    std::optional<int> hint_after_id_;
};

}  // namespace tessomir::ui

namespace tessomir::ui {

// The status text: "来访者 | {approach} | 咨询师音色: {gender}" in the client role,
// "咨询师 | 来访者: {name} | {approach} | 来访者音色: 随机" in the counsellor role, with
// "未选择" for a missing client name. In the counsellor role a client style other than "默认"
// follows as " | 风格: {style}".
QString status_text(const QString& role, const QString& approach, const QString& gender_word,
                    const QString* client_name, const QString& client_style = QString());

}  // namespace tessomir::ui
