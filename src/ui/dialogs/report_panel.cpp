// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/report_panel.h"

#include "export/pdf_font_search.h"
#include "export/report_export.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/qt_chinese.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tessomir::ui {
namespace {

// Shows a round's report as formatted read-only text and exports it to Word or PDF. The panel
// rebuilds its document from report_sections() on each call, while the export hands the same
// report to the Word or PDF writer. The file's suffix links the dialog to the export:
// choose_report_file() makes sure the path ends in one of the two suffixes, and
// export_round_report() picks the writer by it. The filter strings serve as dialog entries and are
// compared to learn which format was selected, so both uses must share these constants.
const QString WORD_FILTER = QStringLiteral("Word文档 (*.docx)");
const QString PDF_FILTER = QStringLiteral("PDF文件 (*.pdf)");

bool is_pdf(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

}  // namespace

ReportPanel::ReportPanel(QWidget* parent) : QWidget(parent), view_(new QTextEdit(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_->setReadOnly(true);
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setFont(theme_font(13));
    column->addWidget(view_);
}

void ReportPanel::clear() {
    view_->clear();
}

void ReportPanel::show_report(const RoundReport& report, ReportPerspective perspective) {
    view_->clear();
    // This cursor is separate from the view's own, so writing here does not depend on where the
    // user last clicked.
    QTextCursor cursor(view_->document());
    QTextCharFormat heading;
    heading.setFont(theme_font(14, true));
    heading.setForeground(QColor(Theme::COLOR_PRIMARY));
    QTextCharFormat body;
    body.setFont(theme_font(13));
    body.setForeground(QColor(Theme::COLOR_TEXT));
    QTextBlockFormat heading_block;
    heading_block.setTopMargin(8);
    heading_block.setBottomMargin(2);
    QTextBlockFormat body_block;
    body_block.setLeftMargin(12);
    body_block.setBottomMargin(2);
    bool first = true;
    for (const ReportSection& section : report_sections(report, perspective)) {
        // The skip comes before `first` is touched, so a leading summary still leaves the first
        // block to the next section.
        if (section.heading == ReportTexts::SUMMARY) {
            continue;   // the strip above the tabs shows it; the exported report keeps it
        }
        if (!first) {
            cursor.insertBlock(heading_block);
        } else {
            // A cleared document already holds one empty block. The first heading formats that
            // block instead of inserting another, which would leave a blank line on top.
            cursor.setBlockFormat(heading_block);
            first = false;
        }
        cursor.insertText(section.heading, heading);
        for (const QString& line : section.lines) {
            cursor.insertBlock(body_block);
            cursor.insertText(QStringLiteral("· ") + line, body);
        }
    }
    // Brings the view back to the top, so a long report is shown from its first heading.
    view_->moveCursor(QTextCursor::Start);
}

QString choose_report_file(QWidget* parent) {
    QFileDialog dialog(parent);
    use_default_locale_dates(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({WORD_FILTER, PDF_FILTER});
    dialog.setDefaultSuffix(QStringLiteral("docx"));
    dialog.selectFile(report_export_text::FILE_NAME);
    // Keeps the suffix for names typed without one in step with the filter; the lambda may refer
    // to the local dialog because the connection ends with it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == PDF_FILTER ? QStringLiteral("pdf") : QStringLiteral("docx"));
    });
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    QString path = dialog.selectedFiles().value(0);
    // The default suffix is not added to a name that already has another one. With the PDF filter
    // "notes.txt" becomes "notes.txt.pdf", while "notes.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive) && !is_pdf(path)) {
        path += dialog.selectedNameFilter() == PDF_FILTER ? QStringLiteral(".pdf") : QStringLiteral(".docx");
    }
    return path;
}

QString summary_strip_text(const QString& summary) {
    // A summary of nothing but blanks counts as missing and gets the placeholder text.
    return ReportPanelTexts::SUMMARY_PREFIX + (summary.trimmed().isEmpty() ? ReportTexts::NO_SUMMARY : summary.trimmed());
}

void export_round_report(QWidget* parent, MessageBoxes& boxes, const QString& path, const QString& whose,
                         const Session& round, int round_number, const RoundReport& report,
                         ReportPerspective perspective) {
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const HeadLines header = report_header(whose, round_number, round.timestamp, QDateTime::currentDateTime());
        // Any path that does not end in ".pdf", in whatever case, is written as Word.
        if (is_pdf(path)) {
            write_pdf(report_pdf_story(header, report, perspective), find_pdf_font(), report_export_text::TITLE, path);
        } else {
            report_docx(header, report, perspective).save(path);
        }
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& failure) {
        // Override cursors stack, so each path must restore exactly once, and before the box
        // opens, or the box would appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        boxes.error(parent, ReportPanelTexts::EXPORT_FAILED, QString::fromUtf8(failure.what()));
        return;
    }
    boxes.info(parent, QStringLiteral("提示"), ReportPanelTexts::EXPORTED.arg(QFileInfo(path).fileName()));
}

}  // namespace tessomir::ui
