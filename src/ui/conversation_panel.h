// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversation column: the transcript above the message input with its talk and send
// buttons, in a vertical paned window. It draws what the engine asks of the transcript and
// colours the analysis icons from the engine's icon states.
#include "core/json_fwd.h"

#include <QFrame>
#include <QString>

class QPushButton;

namespace tessomir {
class CounselingApp;
class Scheduler;
}  // namespace tessomir

namespace tessomir::ui {

class InputBox;
class PanedWindow;
class ReplyIndicator;
class TranscriptView;

class ConversationPanel : public QFrame {
    Q_OBJECT
public:
    ConversationPanel(Scheduler& scheduler, QWidget* parent);

    // The engine whose conversation is drawn; until then the transcript calls do nothing.
    void attach(const CounselingApp& app) { app_ = &app; }

    PanedWindow* chat_paned() const { return chat_paned_; }
    TranscriptView* chat_display() const { return chat_display_; }
    InputBox* input_entry() const { return input_entry_; }
    QPushButton* voice_btn() const { return voice_btn_; }
    QPushButton* send_btn() const { return send_btn_; }
    // The "对方正在输入" sign over the transcript's foot, shown while the input is locked.
    ReplyIndicator* reply_indicator() const { return reply_indicator_; }

    // ---- transcript ----
    void insert_message(int index, const QString& role, const QString& content, const Json& analysis);
    void refresh_display(bool keep_position);
    // Redraws entry `index`'s card in place; the whole transcript only when its icon is not drawn.
    void update_analysis_card(int index);
    void reveal_analysis(int index);
    void show_analysis_pending(int index);
    // The reply being written (the View's streaming card).
    void start_streaming_card(const QString& role);
    void append_streaming_text(const QString& text);
    void end_streaming_card();

    // ---- message input and talk button ----
    void clear_placeholder();
    QString input_text() const;
    void clear_input();
    void set_input_locked(bool locked);
    void show_talk_button(bool recording);

signals:
    void analysis_icon_clicked(int index);

private:
    void connect_icon_events();

    const CounselingApp* app_ = nullptr;
    PanedWindow* chat_paned_ = nullptr;
    TranscriptView* chat_display_ = nullptr;
    InputBox* input_entry_ = nullptr;
    QPushButton* voice_btn_ = nullptr;
    QPushButton* send_btn_ = nullptr;
    ReplyIndicator* reply_indicator_ = nullptr;
    QString hover_tag_;
    bool refocus_input_on_unlock_ = false;
};

}  // namespace tessomir::ui
