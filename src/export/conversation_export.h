// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversation document: the exported entries of the live conversation, with or
// without the supervisor's analysis lines, as a Word document or a PDF story.
#include "core/conversation.h"
#include "core/json_fwd.h"
#include "export/docx_writer.h"
#include "export/head_lines.h"
#include "export/pdf_story.h"

#include <QStringList>
#include <vector>

namespace tessomir {

struct ConversationEntry {
    QString speaker;               // the speaker word
    QString text;                  // the message as typed
    QStringList analysis_lines;    // "【技术】…" etc.; empty when none are exported
};

// The analysis lines of one entry for the trainee's current role: 来访者 gets technique, goal
// and suggestion; 咨询师 technique, highlight, weakness and suggestion. Empty fields, and an
// analysis that is not a mapping, give no lines.
QStringList analysis_lines(const QString& trainee_role, const Json& analysis);

// The "user" and "assistant" entries in order, labelled with their speaker word.
std::vector<ConversationEntry> conversation_entries(const std::vector<ConversationMessage>& messages,
                                                    const QString& trainee_role, bool include_suggestion);

// Each analysis line as its own italic 10.5 pt paragraph in "楷体".
void add_analysis_to_doc(DocxWriter& doc, const QStringList& lines);
// Each analysis line, escaped, as its own paragraph in the analysis style.
void add_analysis_to_pdf(PdfStory& story, const QStringList& lines);

DocxWriter conversation_docx(const HeadLines& header, const std::vector<ConversationEntry>& entries);
PdfStory conversation_pdf_story(const HeadLines& header, const std::vector<ConversationEntry>& entries);

}  // namespace tessomir
