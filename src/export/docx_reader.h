// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the text of a Word (Office Open XML) document: the body's paragraphs in order.
// A paragraph's text is the text of its runs (also inside hyperlinks and tracked insertions),
// with tabs as "\t" and line breaks as "\n"; tables, text boxes and deleted text are not
// body paragraphs and are left out.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessomir {

class DocxReader {
public:
    // Throw Error with a readable reason: unreadable file, not a zip package, no main
    // document part, malformed XML.
    static QStringList paragraphs_of_bytes(const QByteArray& package);
    static QStringList paragraphs(const QString& path);
    // The body paragraphs joined with "\n" (the material-upload form).
    static QString read_text(const QString& path);
};

}  // namespace tessomir
