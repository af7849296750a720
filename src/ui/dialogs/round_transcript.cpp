// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/round_transcript.h"

#include "core/constants.h"
#include "core/text.h"
#include "ui/theme.h"

#include <QTextCursor>
#include <QTextEdit>

namespace tessomir::ui {

// Writes a saved round into a text view message by message, with the speaker's name and the
// content in their own character formats, and supplies the numbered captions for the round list.
// Colours come from the caller's SpeakerColours, chosen by comparing the speaker with the role
// constants.
QString HistoryTexts::count(int n) {
    return QStringLiteral("共 %1 轮").arg(n);
}

QString HistoryTexts::entry(int number, const QString& timestamp) {
    return QStringLiteral("第 %1 轮 - %2").arg(QString::number(number), text::timestamp_minutes(timestamp));
}

// Any speaker that is neither counselor nor client, an empty name included, falls through to
// `other`.
QString speaker_colour(const SpeakerColours& colours, const QString& speaker) {
    if (speaker == Role::COUNSELOR) {
        return colours.counselor;
    }
    if (speaker == Role::CLIENT) {
        return colours.client;
    }
    return colours.other;
}

void write_round_transcript(QTextEdit* view, const Session& round, const SpeakerColours& colours) {
    // Clearing first makes a repeated call replace the shown round; a round without messages
    // leaves the view empty.
    view->clear();
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    for (const SessionMessage& message : round.messages) {
        QTextCharFormat speaker;
        speaker.setFont(theme_font(13, true));
        speaker.setForeground(QColor(speaker_colour(colours, message.speaker)));
        cursor.insertText(message.speaker + QStringLiteral(":\n"), speaker);
        QTextCharFormat content;
        content.setFont(theme_font(13));
        content.setForeground(QColor(colours.content));
        cursor.insertText(QStringLiteral("  ") + message.content + QStringLiteral("\n\n"), content);
    }
    view->setReadOnly(true);
}

}  // namespace tessomir::ui
