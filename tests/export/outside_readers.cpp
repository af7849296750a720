// SPDX-License-Identifier: GPL-3.0-or-later
#include "outside_readers.h"

#include "core/json.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// Hands files to separate programs and turns their output into values that tests can compare. The
// embedded script opens a .docx with python-docx and prints its paragraphs, runs and title as
// JSON, with null where a run sets nothing itself. The two Word functions share one interpreter
// choice, and the PDF functions call poppler's tools. A non-zero exit code is recorded as a test
// failure together with the program's error output.
const char* const PROBE = R"PY(
import sys, json, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
paragraphs = []
for p in d.paragraphs:
    runs = []
    for r in p.runs:
        rpr = r._element.rPr
        fonts = rpr.rFonts if rpr is not None else None
        slot = lambda name: fonts.get(qn('w:' + name)) if fonts is not None else None
        size = r.font.size
        runs.append({"text": r.text, "bold": r.bold, "italic": r.italic,
                     "size_half_points": None if size is None else round(size.pt * 2),
                     "ascii": slot('ascii'), "hAnsi": slot('hAnsi'), "eastAsia": slot('eastAsia')})
    paragraphs.append({"style": p.style.name, "text": p.text, "runs": runs})
sys.stdout.write(json.dumps({"paragraphs": paragraphs, "title": d.core_properties.title}, ensure_ascii=False))
)PY";

}  // namespace

QString docx_python() {
    // Debian's python3-docx lives in the system interpreter, whatever python3 is first on PATH.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

Json read_with_python_docx(const QString& path) {
    // With -c, Python puts the next argument in sys.argv[1], where the script looks for the path.
    const ProgramResult r = run_program(docx_python(), {QStringLiteral("-c"), QString::fromUtf8(PROBE), path});
    EXPECT_EQ(r.exit_code, 0) << "python-docx could not read " << path.toStdString() << ": "
                              << r.err.toStdString();
    // EXPECT_EQ does not leave the function, so this return keeps the output of a failed run away
    // from the JSON parser.
    if (r.exit_code != 0) {
        return Json::object();
    }
    return parse_json(r.out.toUtf8());
}

void make_with_python_docx(const QString& script, const QString& path) {
    const ProgramResult r = run_program(
        docx_python(), {QStringLiteral("-c"), QStringLiteral("import sys, docx\n") + script, path});
    // ASSERT_EQ returns from this function only; the calling test goes on after a failure.
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

QString pdf_text(const QString& path) {
    // The final "-" makes pdftotext write to standard output instead of a file next to the PDF.
    const ProgramResult r = run_program(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    EXPECT_EQ(r.exit_code, 0) << "pdftotext could not read " << path.toStdString() << ": " << r.err.toStdString();
    return r.out;
}

QStringList pdf_fonts(const QString& path) {
    const ProgramResult r = run_program(QStringLiteral("pdffonts"), {path});
    EXPECT_EQ(r.exit_code, 0) << "pdffonts could not read " << path.toStdString() << ": " << r.err.toStdString();
    QStringList rows = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With fewer than two rows, mid(2) gives an empty list.
    return rows.mid(2);   // column names and the dashed rule
}

}  // namespace tessomir::test
