// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The supervisor question box: a tagged text view whose quote tokens (tag "quote") are
// read-only to the keyboard and carry a small "×" delete button while the pointer is over
// them. Return asks, Shift+Return breaks the line, and a grey placeholder shows when empty.
#include "ui/tagged_text_view.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QInputMethodEvent;
class QLabel;

namespace tessomir {
class Scheduler;
struct QuoteKeyDecision;
}

namespace tessomir::ui {

class InputBoxBinding;

class QuestionBox : public TaggedTextView {
    Q_OBJECT
public:
    static inline const QString QUOTE_TAG = QStringLiteral("quote");
    static constexpr int HIDE_DELAY_MS = 250;

    QuestionBox(const QString& placeholder, Scheduler& scheduler, QWidget* parent = nullptr);
    ~QuestionBox() override;

    InputBoxBinding* binding() const { return binding_; }
    void set_on_send(std::function<void()> on_send) { on_send_ = std::move(on_send); }
    // Called with the token of a quote the "×" button deleted.
    void set_on_quote_deleted(std::function<void(const QString&)> fn) {
        on_quote_deleted_ = std::move(fn);
    }

    // The box's text, "" while the placeholder shows.
    QString entry_text() const;
    std::vector<std::pair<int, int>> quote_ranges() const;
    // Appends lead (untagged), the token as a quote and two line feeds; the cursor goes to
    // the very end, the box scrolls there and takes the focus.
    void append_quote(const QString& lead, const QString& token);
    void clear_entry();
    void delete_quote_at(std::pair<int, int> quote);

    // The delete button: nullptr until first used.
    QLabel* quote_delete_button() const { return del_btn_; }
    std::optional<std::pair<int, int>> quote_delete_target() const { return del_target_; }
    void hide_quote_delete_button();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool guard_key(QKeyEvent* event);
    bool guard_input_method(QInputMethodEvent* event);
    // Applies the guard's decision to the cursor; returns true when the input is refused.
    bool apply_quote_decision(const QuoteKeyDecision& decision, bool inserts_text);
    QLabel* quote_delete_btn();
    void on_quote_motion(const QPoint& viewport_point);
    void place_quote_delete_btn();
    void schedule_hide();
    void cancel_hide();
    void maybe_hide();

    Scheduler& scheduler_;
    InputBoxBinding* binding_;
    std::function<void()> on_send_;
    std::function<void(const QString&)> on_quote_deleted_;
    QLabel* del_btn_ = nullptr;
    std::optional<std::pair<int, int>> del_target_;
    std::optional<int> hide_id_;
    bool pointer_on_button_ = false;  // between the button's Enter and Leave
};

}  // namespace tessomir::ui
