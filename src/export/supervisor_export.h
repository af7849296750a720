// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The supervisor record, read back from the supervisor pane's plain text, as a Word
// document or a PDF story.
#include "export/docx_writer.h"
#include "export/head_lines.h"
#include "export/pdf_story.h"

#include <QString>
#include <vector>

namespace tessomir {

struct SupervisorEntry {
    QString head;      // "HH:MM:SS  督导师" / "HH:MM:SS  我"
    QString content;   // the card's text; may be empty
    bool operator==(const SupervisorEntry&) const = default;
};

// The pane's cards are separated by empty lines: each chunk's first line (without the
// leading "▌" bar) is the head and the rest the content. Chunks whose content is exactly
// "暂无建议" are skipped. A card text holding an empty line is cut there, and each later
// paragraph becomes an entry whose first line is its head.
std::vector<SupervisorEntry> get_supervisor_entries(const QString& pane_text);

DocxWriter supervisor_docx(const HeadLines& header, const std::vector<SupervisorEntry>& entries);
// Unlike the conversation, every content line is a paragraph of its own.
PdfStory supervisor_pdf_story(const HeadLines& header, const std::vector<SupervisorEntry>& entries);

}  // namespace tessomir
