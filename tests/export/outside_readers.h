// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readers we did not write, run as separate programs: python3-docx for Word files,
// poppler's pdftotext and pdffonts for PDFs.
#include "core/json_fwd.h"
#include "support/run_program.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

#include "support/platform_traits.h"

// First in a test that runs one of these readers.
#define SKIP_WITHOUT_OUTSIDE_READERS() \
    if (!tessomir::test::host_readers_run()) GTEST_SKIP() << tessomir::test::kNoHostReaders

namespace tessomir::test {

// The interpreter that has Debian's python3-docx (the system python3 first).
QString docx_python();
// python-docx's reading of a .docx:
// {"paragraphs": [{"style", "text", "runs": [{"text", "bold", "italic", "size_half_points",
//   "ascii", "hAnsi", "eastAsia"}]}], "title"}. Fails the current test when the file does not open.
Json read_with_python_docx(const QString& path);
// Runs a python-docx script with the output path as sys.argv[1] (the script imports docx).
void make_with_python_docx(const QString& script, const QString& path);

// pdftotext's text of the whole file (reading order, UTF-8).
QString pdf_text(const QString& path);
// pdffonts' table rows (header lines removed).
QStringList pdf_fonts(const QString& path);

}  // namespace tessomir::test
