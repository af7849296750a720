// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The head both exported documents open with: the title, the role and therapy line and the
// export time (and, in Word, the separator line).
#include "export/docx_writer.h"
#include "export/head_lines.h"
#include "export/pdf_story.h"

namespace tessomir {

DocxWriter docx_with_head(const QString& title, const HeadLines& header);
PdfStory pdf_story_with_head(const QString& title, const HeadLines& header);

}  // namespace tessomir
