// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transcript: one card per visible conversation entry, drawn as tagged runs in one
// read-only view. Counsellor cards end their body with the analysis icon, whose hover and
// click are reported as signals; the window applies the supervision rules to them.
#include "core/conversation.h"
#include "core/json_fwd.h"
#include "ui/card_view.h"

#include <QHash>
#include <QList>
#include <QSet>


namespace tessomir::ui {

class TranscriptView : public CardView {
    Q_OBJECT
public:
    explicit TranscriptView(QWidget* parent = nullptr);

    // Appends the card of the entry just added at position `index` of the conversation, with
    // the current time, and scrolls to the end. Nothing else is redrawn.
    void append_card(const QString& trainee_role, const QString& role, const QString& content,
                     const Json& analysis, int index, bool analyzing);
    // Clears the view and draws every entry but the system prompt again, with its stored time.
    // Then keeps the top line where it was, or scrolls to the end; the same scroll is applied
    // once more when the event loop is next idle.
    void refresh_display(const QList<ConversationMessage>& messages, const QString& trainee_role,
                         const QSet<int>& analyzing, bool keep_position);
    // After an analysis result, or a failed one, for entry `index`: changes only that card as
    // a redraw of the same entries would (its analysis lines under the body, its icon in the
    // colour of the icon rule; any loading marker gone) and keeps the top line where it was,
    // now and once more when idle. False, with nothing changed, when the entry's icon is not
    // in the view: then only a redraw shows the result.
    bool apply_analysis_in_place(int index, const ConversationMessage& message,
                                 const QString& trainee_role, bool analyzing);
    // The growing card of a reply being written (see CardView): the card of entry role `role`
    // with an empty body and no analysis icon yet.
    void start_streaming_card(const QString& trainee_role, const QString& role);
    // Once idle (after any pending scroll of a redraw): scrolls the least needed to show the
    // position `lines` lines below the icon of entry `index`, then the icon itself.
    void scroll_to_icon_and_below(int index, int lines = 6);
    // Runs the pending idle-time scrolls now.
    void flush_pending_scrolls();

    // The icon of entry `index` and its colour operations.
    void set_icon_color(const QString& icon_tag, const QString& color);
    // Inserts " ⏳分析中..." right after the icon and brings it into view; false when the icon
    // is not in the view.
    bool insert_loading_marker(const QString& icon_tag);
    // First position of an icon, or -1.
    int icon_position(int index) const;

    // The time of a re-rendered card for a stored timestamp.
    QString fmt_timestamp(const QString& timestamp) const;

signals:
    // The first "analysis_" tag of the character the pointer entered.
    void analysis_icon_entered(const QString& icon_tag);
    void analysis_icon_left(const QString& icon_tag);
    // The entry number of the first icon tag under a left click.
    void analysis_icon_clicked(int index);

private:
    void config_chat_card_tags();
    void draw_card(const QString& trainee_role, const QString& role, const QString& content,
                   const Json& analysis, int index, const QString& time_text, bool grey_icon);
    void defer(std::function<void()> action);
    void keep_top_line(LineColumn kept);

    QHash<QString, TagStyle> card_styles_;  // the card tags' styles at card_styles_size_
    int card_styles_size_ = -1;
    QList<std::function<void()>> deferred_;
    bool flush_posted_ = false;
};

}  // namespace tessomir::ui
