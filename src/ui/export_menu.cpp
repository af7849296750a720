// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/export_menu.h"

#include "export/conversation_export.h"
#include "export/supervisor_export.h"
#include "ui/qt_chinese.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

namespace tessomir::ui {
namespace {

// Builds the export menu and carries out its exports. Each export first checks that the format's
// writer is there and that there is something to write, then passes a writing function to
// write_to_chosen_file. That helper asks for the path, remembers the folder, runs the function
// under a wait cursor, and ends with a hint or an error box. The file chooser, boxes, clock and
// font candidates are members with defaults from the constructor, so a replacement applies from
// the next export on.
const QString TITLE_NOTICE = QStringLiteral("提示");
const QString TITLE_FAILED = QStringLiteral("导出失败");
const QString TITLE_MISSING = QStringLiteral("缺少依赖");
const QString WORD_WRITER_MISSING = QStringLiteral("缺少 Word 文档写入组件（DocxWriter），无法导出 Word 文档。");
const QString PDF_WRITER_MISSING = QStringLiteral("缺少 PDF 写入组件（QPdfWriter），无法导出 PDF 文件。");
const QString NOTHING_TO_EXPORT = QStringLiteral("没有对话内容可导出");
const QString NO_SUPERVISOR_RECORD = QStringLiteral("没有督导记录可导出");
const QString EXPORTED_HINT = QStringLiteral("✓ 已导出: %1");
const QString SUPERVISOR_FILE_NAME = QStringLiteral("督导记录");
const QString CONVERSATION_FILE_NAME = QStringLiteral("咨询记录_%1");
const QString WORD_FILTER = QStringLiteral("Word文档 (*.docx)");
const QString PDF_FILTER = QStringLiteral("PDF文件 (*.pdf)");

// The window takes no input while a document is built and written.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Doing it in the
    // destructor covers a writer that throws as well.
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and could take off one that other code had
    // set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// The window is the parent of both this object and the menu and deletes them. The action handlers
// use this object as their context, so they are disconnected when it is destroyed.
ExportMenu::ExportMenu(ExportSources sources, QWidget* window)
    : QObject(window), sources_(std::move(sources)), window_(window), menu_(new QMenu(window)),
      now_([] { return QDateTime::currentDateTime(); }), font_candidates_(default_pdf_font_candidates()) {
    menu_->setTearOffEnabled(false);
    menu_->addAction(QStringLiteral("导出为 Word (含建议)"), this, [this] { export_word(true); });
    menu_->addAction(QStringLiteral("导出为 Word (不含建议)"), this, [this] { export_word(false); });
    menu_->addAction(QStringLiteral("导出为 PDF (含建议)"), this, [this] { export_pdf(true); });
    menu_->addAction(QStringLiteral("导出为 PDF (不含建议)"), this, [this] { export_pdf(false); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("导出督导记录 (Word)"), this, [this] { export_supervisor_word(); });
    menu_->addAction(QStringLiteral("导出督导记录 (PDF)"), this, [this] { export_supervisor_pdf(); });

    choose_file_ = [this](const SaveDialogRequest& request) { return default_choose_file(request); };
    warn_ = [this](const QString& title, const QString& text) { QMessageBox::warning(window_, title, text); };
    error_ = [this](const QString& title, const QString& text) { QMessageBox::critical(window_, title, text); };
}

ExportMenu::~ExportMenu() = default;

void ExportMenu::popup(QWidget* export_button) {
    // The offset is in the button's own coordinates and then mapped to the screen: a button at
    // (400, 100) asks for the menu at (400, 130). The call returns while the menu is still open.
    menu_->popup(export_button->mapToGlobal(QPoint(0, MENU_OFFSET_Y)));
}

void ExportMenu::export_word(bool include_suggestion) {
    export_conversation(Format::Word, include_suggestion);
}

void ExportMenu::export_pdf(bool include_suggestion) {
    export_conversation(Format::Pdf, include_suggestion);
}

void ExportMenu::export_supervisor_word() {
    export_supervisor(Format::Word);
}

void ExportMenu::export_supervisor_pdf() {
    export_supervisor(Format::Pdf);
}

SaveDialogRequest ExportMenu::request_for(Format format, const QString& initial_name) const {
    // Looked up for each request, so a folder remembered by one export is where the next dialog
    // opens.
    const QString directory = folders_.folder(FolderKind::Export);
    if (format == Format::Word) {
        return {initial_name, QStringLiteral("docx"), WORD_FILTER, directory};
    }
    return {initial_name, QStringLiteral("pdf"), PDF_FILTER, directory};
}

// Digits of the time run together after the underscore: 14:07:09 ends the name in _140709. The
// extension is left to the dialog's default suffix.
QString ExportMenu::conversation_file_name(const QDateTime& time) {
    // No colons: the name must be valid on Windows too.
    return CONVERSATION_FILE_NAME.arg(time.toString(QStringLiteral("yyyy-MM-dd_HHmmss")));
}

// Asked at the start of each export, so the user does not choose a file for a format that cannot
// be written.
bool ExportMenu::writer_available(Format format) {
    const auto& probe = format == Format::Word ? sources_.word_writer_available : sources_.pdf_writer_available;
    if (!probe || probe()) {
        return true;
    }
    error_(TITLE_MISSING, format == Format::Word ? WORD_WRITER_MISSING : PDF_WRITER_MISSING);
    return false;
}

QString ExportMenu::default_choose_file(const SaveDialogRequest& request) const {
    QFileDialog dialog(window_);
    use_default_locale_dates(dialog);
    dialog.setWindowTitle(QString());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    // A name entered without an extension gets this one, which also completes the proposed name.
    dialog.setDefaultSuffix(request.default_suffix);
    dialog.setDirectory(request.directory);
    if (!request.initial_name.isEmpty()) {
        dialog.selectFile(QDir(request.directory).filePath(request.initial_name));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // value(0) gives an empty string if the list is empty, and callers read that as a cancelled
    // dialog.
    return dialog.selectedFiles().value(0);
}

// The shared second half of every export. write runs before this function returns, so the callers'
// lambdas can capture their locals by reference.
void ExportMenu::write_to_chosen_file(Format format, const QString& initial_name,
                                      const std::function<void(const QString& path)>& write) {
    const QString path = choose_file_(request_for(format, initial_name));
    if (path.isEmpty()) {
        return;
    }
    // Done before writing, so the folder is remembered even if the export then fails.
    folders_.remember(FolderKind::Export, path);
    try {
        {
            // This inner scope ends the wait cursor before the hint appears. If write throws,
            // unwinding restores the cursor before the error box opens.
            const BusyCursor busy;
            write(path);
        }
        sources_.flash_hint(EXPORTED_HINT.arg(QFileInfo(path).fileName()), HINT_MS);
    } catch (const std::exception& failure) {
        // An exception derived from std::exception ends here, its text read as UTF-8; no success
        // hint is flashed in that case.
        error_(TITLE_FAILED, QString::fromUtf8(failure.what()));
    }
}

void ExportMenu::export_conversation(Format format, bool include_suggestion) {
    if (!writer_available(format)) {
        return;
    }
    // One message alone counts as nothing to export; the conversation needs at least two.
    if (sources_.messages().size() < 2) {
        warn_(TITLE_NOTICE, NOTHING_TO_EXPORT);
        return;
    }
    // The clock is read here for the file name and again inside for the document's header, so the
    // header can show a later time than the name if the dialog stayed open.
    write_to_chosen_file(format, conversation_file_name(now_()), [&](const QString& path) {
        // Read after the dialog: replies that arrived while it was open belong to the export,
        // and a reference taken before it may no longer be valid.
        const QString role = sources_.role();
        const HeadLines header = HeadLines::make(role, sources_.therapy(), now_());
        // include_suggestion takes effect only here; the Word and PDF branches below receive the
        // same entries.
        const auto entries = conversation_entries(sources_.messages(), role, include_suggestion);
        if (format == Format::Word) {
            conversation_docx(header, entries).save(path);
        } else {
            // The font is looked up inside write, so a failure thrown by the search is reported
            // like a failed write.
            write_pdf(conversation_pdf_story(header, entries), find_pdf_font(font_candidates_),
                      export_text::CONVERSATION_TITLE, path);
        }
    });
}

void ExportMenu::export_supervisor(Format format) {
    if (!writer_available(format)) {
        return;
    }
    // The pane's plain text is split into entries once. The emptiness check and the document use
    // the same result, so a file is not started for an empty record.
    const auto entries = get_supervisor_entries(sources_.supervisor_text());
    if (entries.empty()) {
        warn_(TITLE_NOTICE, NO_SUPERVISOR_RECORD);
        return;
    }
    write_to_chosen_file(format, SUPERVISOR_FILE_NAME, [&](const QString& path) {
        const HeadLines header = HeadLines::make(sources_.role(), sources_.therapy(), now_());
        if (format == Format::Word) {
            supervisor_docx(header, entries).save(path);
        } else {
            write_pdf(supervisor_pdf_story(header, entries), find_pdf_font(font_candidates_),
                      export_text::SUPERVISOR_TITLE, path);
        }
    });
}

}  // namespace tessomir::ui
