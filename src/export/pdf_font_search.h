// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The font of the exported PDFs: the first candidate file that exists and loads is
// registered (also under the alias "ChineseFont") and used for all text; when none
// serves, the standard "Helvetica". A file that exists but does not load is skipped.
#include <QString>
#include <QStringList>

namespace tessomir {

inline const QString PDF_FONT_ALIAS = QStringLiteral("ChineseFont");
inline const QString PDF_FALLBACK_FAMILY = QStringLiteral("Helvetica");

struct PdfFont {
    QString family;   // the family to ask for
    QString file;     // the registered file; empty for the fallback
    bool is_fallback() const { return file.isEmpty(); }
};

// Windows' and macOS' Kai faces first, then the Linux Kai and CJK faces.
QStringList default_pdf_font_candidates();

// Needs a QGuiApplication. Never throws: a failed load only moves the search on.
PdfFont find_pdf_font(const QStringList& candidates = default_pdf_font_candidates());

}  // namespace tessomir
