// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small Word (Office Open XML) writer: headings and paragraphs of formatted runs, on a
// built-in default template (A4, a Normal style, a Title style for the level-0 heading and
// Heading 1 to 9, Chinese as the language and 宋体 as the face of Chinese text, a footer
// "第 N 页 / 共 M 页"). Enough for the export documents, and readable by any Word reader.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tessomir {

struct RunFormat {
    bool bold = false;
    bool italic = false;
    std::optional<int> size_half_points;   // 21 = 10.5 pt
    QString font_name;                     // applied to the ASCII, high-ANSI and East Asian slots
};

struct DocxRun {
    QString text;   // line feeds become line breaks, tabs become tabs
    RunFormat format;
};

struct DocxParagraph {
    QString style_id;   // empty = the default paragraph style
    std::vector<DocxRun> runs;
};

class DocxWriter {
public:
    // level 0 is the document's title heading (style "Title"); 1..9 are "Heading N".
    DocxParagraph& add_heading(const QString& text, int level = 1);
    DocxParagraph& add_paragraph(const QString& text = {}, RunFormat format = {});
    const std::vector<DocxParagraph>& paragraphs() const { return paragraphs_; }

    // Document title and creation time written to the core properties.
    void set_title(const QString& title) { title_ = title; }
    void set_created(const QDateTime& created) { created_ = created; }

    // The package's bytes. Throws Error.
    QByteArray to_bytes() const;
    // Writes the package atomically. Throws Error with the reason.
    void save(const QString& path) const;

private:
    std::vector<DocxParagraph> paragraphs_;
    QString title_;
    QDateTime created_ = QDateTime::currentDateTimeUtc();
};

// The text with every character that XML 1.0 cannot carry removed (control characters
// other than tab, line feed and carriage return; unpaired surrogates; U+FFFE, U+FFFF).
QString xml_safe_text(const QString& text);

}  // namespace tessomir
