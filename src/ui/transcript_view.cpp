// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/transcript_view.h"

#include "core/json.h"
#include "ui/card_rules.h"
#include "ui/theme.h"

#include <QMetaObject>
#include <QTextBlock>

#include <algorithm>

namespace tessomir::ui {

TranscriptView::TranscriptView(QWidget* parent) : CardView(Theme::FONT_SIZE_CHAT, parent) {
    connect(this, &TaggedTextView::tag_entered, this, [this](const QString&, int position) {
        // The signal's own tag may not be the icon's, so all tags at the position are searched and
        // the first analysis tag is reported.
        for (const QString& name : tags_at(position)) {
            if (name.startsWith(cards::tag::ANALYSIS_PREFIX)) {
                emit analysis_icon_entered(name);
                return;
            }
        }
    });
    connect(this, &TaggedTextView::tag_left, this, [this](const QString& name) {
        if (name.startsWith(cards::tag::ANALYSIS_PREFIX)) {
            emit analysis_icon_left(name);
        }
    });
    connect(this, &TaggedTextView::tag_clicked, this, [this](const QString& bound, int position) {
        // One click reaches every bound tag of the character; answer it once, for the first
        // icon tag in the character's order.
        const QStringList names = tags_at(position);
        for (const QString& name : names) {
            if (const auto index = cards::clicked_icon_index(name)) {
                // names[] is the same for each signal of one click, so the same icon tag is found
                // every time, and only the signal whose bound tag equals it emits. The others
                // return without effect.
                if (name == bound) {
                    emit analysis_icon_clicked(*index);
                }
                return;
            }
        }
    });
}

QString TranscriptView::fmt_timestamp(const QString& timestamp) const {
    // The clock is read only when the time is not stored (it is slow to ask).
    return cards::fmt_timestamp(timestamp, timestamp.isEmpty() ? now() : QDateTime());
}

void TranscriptView::config_chat_card_tags() {
    // Made once per font size: every card drawn checks them.
    if (card_styles_size_ != font_size()) {
        card_styles_ = cards::transcript_tag_styles(font_size());
        card_styles_size_ = font_size();
    }
    const auto& styles = card_styles_;
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        configure_tag(it.key(), it.value());
    }
    tag_lower(cards::tag::CARD_BG);
}

void TranscriptView::draw_card(const QString& trainee_role, const QString& role,
                               const QString& content, const Json& analysis, int index,
                               const QString& time_text, bool grey_icon) {
    const QString icon = cards::icon_tag(index);
    // Only counsellor messages get a styled icon tag with events bound to it. This comes before
    // the insertion, so the icon appears in its right colour at once.
    if (is_counselor_message(trainee_role, role)) {
        configure_tag(icon, cards::icon_tag_style(grey_icon ? cards::ICON_ANALYSED
                                                            : cards::ICON_NOT_ANALYSED));
        bind_tag_events(icon);
    }
    const auto runs = cards::transcript_card(
        {trainee_role, role, content, analysis, index, time_text});
    insert_runs_at_end(runs);
}

void TranscriptView::append_card(const QString& trainee_role, const QString& role,
                                 const QString& content, const Json& analysis, int index,
                                 bool analyzing) {
    if (role == QLatin1String("system")) {
        return;  // the system prompt never has a card
    }
    config_chat_card_tags();
    begin_batch();
    append_before_growing_card([&] {
        draw_card(trainee_role, role, content, analysis, index,
                  now().toString(QStringLiteral("HH:mm")), analyzing || has_analysis(analysis));
    });
    end_batch();
    scroll_to_end();
}

void TranscriptView::start_streaming_card(const QString& trainee_role, const QString& role) {
    config_chat_card_tags();
    QList<cards::CardRun> runs;
    int body = -1;
    for (const cards::CardRun& run : cards::transcript_card(
             {trainee_role, role, QString(), Json(), -1, now().toString(QStringLiteral("HH:mm"))})) {
        // The icon comes with the complete message: there is nothing to analyse yet.
        if (run.text == cards::ICON) continue;
        if (run.tags.contains(cards::tag::CARD_BODY)) body = int(runs.size());
        runs.append(run);
    }
    if (body >= 0) start_growing_card(runs, body);
}

void TranscriptView::refresh_display(const QList<ConversationMessage>& messages,
                                     const QString& trainee_role, const QSet<int>& analyzing,
                                     bool keep_position) {
    LineColumn kept{0, 0};
    if (keep_position && end_position() > 0) {
        kept = line_column(top_left_position());
    }
    clear_text();
    // Styles first, so the cards are inserted already styled (the clear left nothing to restyle).
    config_chat_card_tags();
    begin_batch();
    for (int i = 0; i < messages.size(); ++i) {
        const ConversationMessage& m = messages[i];
        if (m.role == QLatin1String("system")) {
            continue;
        }
        draw_card(trainee_role, m.role, m.content, m.analysis, i, fmt_timestamp(m.timestamp),
                  has_analysis(m.analysis) || analyzing.contains(i));
    }
    redraw_growing_card();
    end_batch();
    config_chat_card_tags();

    if (keep_position) {
        keep_top_line(kept);
        return;
    }
    scroll_to_end();
    defer([this] { scroll_to_end(); });
}

void TranscriptView::keep_top_line(LineColumn kept) {
    // Now, so the view never shows the top of the text for a frame; and once more when idle,
    // after any layout the change still causes.
    auto scroll = [this, kept] { scroll_to_top_of(position_of(kept)); };
    scroll();
    defer(scroll);
}

bool TranscriptView::apply_analysis_in_place(int index, const ConversationMessage& message,
                                             const QString& trainee_role, bool analyzing) {
    const QString icon = cards::icon_tag(index);
    // Without an icon there is no card to edit; false is returned before anything has changed.
    if (icon_position(index) < 0) {
        return false;
    }
    const LineColumn kept = end_position() > 0 ? line_column(top_left_position()) : LineColumn{};
    config_chat_card_tags();
    begin_batch();
    // A redraw shows no loading marker, this card's or another's.
    const QList<TagRange> markers = tag_ranges(cards::tag::LOADING);
    // Deleted from the last to the first, so the stored positions of earlier markers stay valid:
    // removing 50 to 54 does not move a marker at 10, while the reverse order would shift the
    // later one.
    for (auto it = markers.crbegin(); it != markers.crend(); ++it) {
        delete_range(it->start, it->end);
    }
    // The card's analysis lines stand between its icon line and its bottom pad line; any shown
    // before go, the message's own come in their place.
    static const QSet<QString> line_tags = {cards::tag::TECH, cards::tag::GOAL,
                                            cards::tag::HIGHLIGHT, cards::tag::WEAKNESS};
    // The icon is looked up again here because removing markers may have moved it.
    const int lines_start = document()->findBlock(icon_position(index)).next().position();
    int lines_end = lines_start;
    for (QTextBlock block = document()->findBlock(lines_start); block.isValid();
         block = block.next()) {
        const QStringList tags = tags_at(block.position());
        if (std::none_of(tags.begin(), tags.end(),
                         [](const QString& t) { return line_tags.contains(t); })) {
            break;
        }
        // A block's length includes its line break, so lines_end is the start of the next line. If
        // the first block has no analysis tag, the range stays empty and nothing is deleted.
        lines_end = block.position() + block.length();
    }
    delete_range(lines_start, lines_end);
    int at = lines_start;
    for (const cards::AnalysisLine& line : cards::analysis_lines(trainee_role, message.analysis)) {
        const int before = end_position();
        insert_at(at, line.text + QLatin1Char('\n'), {line.tag, cards::tag::CARD_BG});
        // Advances by what the document actually grew: if its end moves from 300 to 312, the next
        // line goes in 12 positions further on, which keeps the lines in order.
        at += end_position() - before;
    }
    // In the same edit: the text is laid out again once, not once per change.
    set_icon_color(icon, cards::icon_color(has_analysis(message.analysis), analyzing));
    end_batch();
    config_chat_card_tags();
    keep_top_line(kept);
    return true;
}

int TranscriptView::icon_position(int index) const {
    const QList<TagRange> ranges = tag_ranges(cards::icon_tag(index));
    return ranges.isEmpty() ? -1 : ranges.first().start;
}

void TranscriptView::scroll_to_icon_and_below(int index, int lines) {
    defer([this, index, lines] {
        // Looked up when the action runs, not when it is requested, since the text may have been
        // redrawn in between.
        const int icon = icon_position(index);
        if (icon < 0) {
            return;
        }
        // The lower line is brought into view first and the icon last, so the icon wins if both do
        // not fit.
        scroll_to(position_lines_below(icon, lines));
        scroll_to(icon);
    });
}

void TranscriptView::set_icon_color(const QString& icon_tag, const QString& color) {
    configure_tag(icon_tag, cards::icon_tag_style(color));
}

bool TranscriptView::insert_loading_marker(const QString& icon_tag) {
    const QList<TagRange> ranges = tag_ranges(icon_tag);
    if (ranges.isEmpty()) {
        return false;
    }
    configure_tag(cards::tag::LOADING, cards::loading_tag_style());
    const int at = ranges.first().end;
    insert_at(at, cards::LOADING_MARK, {cards::tag::LOADING});
    // Aims at the marker's last character, so the whole mark comes into view: inserted at 120 with
    // 6 characters, the target is 125.
    scroll_to(at + int(cards::LOADING_MARK.size()) - 1);
    return true;
}

// Only the first action posts a flush; those added before it runs join the same list and run in
// order. The queued call is tied to this view, so Qt drops it if the view is destroyed first.
void TranscriptView::defer(std::function<void()> action) {
    deferred_.append(std::move(action));
    if (!flush_posted_) {
        flush_posted_ = true;
        QMetaObject::invokeMethod(this, [this] { flush_pending_scrolls(); }, Qt::QueuedConnection);
    }
}

void TranscriptView::flush_pending_scrolls() {
    // Flag and list are reset before the actions run, so an action that calls defer again posts a
    // new flush instead of changing the list being walked.
    flush_posted_ = false;
    const auto actions = std::move(deferred_);
    deferred_.clear();
    for (const auto& action : actions) {
        action();
    }
}

}  // namespace tessomir::ui
