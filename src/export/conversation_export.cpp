// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/conversation_export.h"

#include "core/json.h"
#include "core/qt_strings.h"
#include "export/document_head.h"

namespace tessomir {
namespace {

// Turns the conversation into entries and lays them out as a Word document or a PDF story.
// conversation_entries picks and labels the messages and, when asked, attaches the lines that
// analysis_lines builds from the analysis fields. Both builders read only these entries, so what
// is exported is decided once for the two formats. Text for the PDF passes through pdf_escape
// because its paragraphs take markup, while the Word runs get it as it is.
QString field_text(const Json& analysis, const char* key) {
    const auto it = analysis.find(key);
    if (it == analysis.end() || !json_truthy(*it)) {
        return {};
    }
    // A value that is not a string, such as a list, is written as its JSON text instead of being
    // dropped.
    return it->is_string() ? json_text(*it) : to_qstring(dump_line(*it));
}

}  // namespace

QStringList analysis_lines(const QString& trainee_role, const Json& analysis) {
    QStringList lines;
    if (!analysis.is_object()) {
        return lines;
    }
    const auto add = [&](const QString& label, const char* key) {
        const QString text = field_text(analysis, key);
        // Skips the label along with the missing text, so no bare label is printed.
        if (!text.isEmpty()) {
            lines.append(label + text);
        }
    };
    add(export_text::LABEL_TECHNIQUE, "technique");
    if (trainee_role == Role::CLIENT) {
        add(export_text::LABEL_GOAL, "goal");
    } else {
        add(export_text::LABEL_HIGHLIGHT, "highlight");
        add(export_text::LABEL_WEAKNESS, "weakness");
    }
    add(export_text::LABEL_SUGGESTION, "suggestion");
    return lines;
}

std::vector<ConversationEntry> conversation_entries(const std::vector<ConversationMessage>& messages,
                                                    const QString& trainee_role, bool include_suggestion) {
    std::vector<ConversationEntry> entries;
    for (const ConversationMessage& message : messages) {
        // Only these two roles are left out; a message with any other role becomes an entry.
        if (message.role == QLatin1String("system") || message.role == QLatin1String("system_display")) {
            continue;
        }
        ConversationEntry entry{speaker_word(trainee_role, message.role), message.content, {}};
        // Otherwise the list stays empty and the entry is followed by no analysis paragraphs.
        if (include_suggestion && has_analysis(message.analysis)) {
            entry.analysis_lines = analysis_lines(trainee_role, message.analysis);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void add_analysis_to_doc(DocxWriter& doc, const QStringList& lines) {
    for (const QString& line : lines) {
        doc.add_paragraph(line, RunFormat{false, true, export_text::ENTRY_SIZE_HALF_POINTS,
                                          export_text::ANALYSIS_FONT});
    }
}

void add_analysis_to_pdf(PdfStory& story, const QStringList& lines) {
    for (const QString& line : lines) {
        story.add_paragraph(PdfStyle::Analysis, pdf_escape(line));
    }
}

DocxWriter conversation_docx(const HeadLines& header, const std::vector<ConversationEntry>& entries) {
    DocxWriter doc = docx_with_head(export_text::CONVERSATION_TITLE, header);
    for (const ConversationEntry& entry : entries) {
        // Both runs are added through this reference before the analysis adds further paragraphs
        // to the document.
        DocxParagraph& paragraph = doc.add_paragraph();
        paragraph.runs.push_back({entry.speaker + QStringLiteral(": "),
                                  RunFormat{true, false, export_text::ENTRY_SIZE_HALF_POINTS, {}}});
        paragraph.runs.push_back({entry.text, RunFormat{false, false, export_text::ENTRY_SIZE_HALF_POINTS, {}}});
        add_analysis_to_doc(doc, entry.analysis_lines);
    }
    return doc;
}

PdfStory conversation_pdf_story(const HeadLines& header, const std::vector<ConversationEntry>& entries) {
    PdfStory story = pdf_story_with_head(export_text::CONVERSATION_TITLE, header);
    for (const ConversationEntry& entry : entries) {
        // The parts are escaped one by one so that the bold tags survive. Passing both to a single
        // arg call also keeps a typed "%2" literal, since inserted text is not searched for place
        // markers again.
        story.add_paragraph(PdfStyle::Body, QStringLiteral("<b>%1:</b> %2")
                                                .arg(pdf_escape(entry.speaker), pdf_escape(entry.text)));
        add_analysis_to_pdf(story, entry.analysis_lines);
        story.add_spacer(6);
    }
    return story;
}

}  // namespace tessomir
