// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "📤 导出" menu and its exports: the conversation to Word or PDF with or without the
// supervisor's analysis lines, and the supervisor record to Word or PDF. Each export asks
// for a file with a save dialog, writes the document, and either flashes
// "✓ 已导出: {file name}" for 6000 ms or shows the "导出失败" box. The window gives the
// data through accessors and the hint through a callback; dialogs, boxes, the clock and the
// PDF font candidates can be replaced (tests do).
#include "core/conversation.h"
#include "ui/recent_folders.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace tessomir::ui {

struct ExportSources {
    std::function<const std::vector<ConversationMessage>&()> messages;
    std::function<QString()> role;              // the trainee's role word
    std::function<QString()> therapy;           // the therapy approach in use
    std::function<QString()> supervisor_text;   // the supervisor pane's plain text
    std::function<void(const QString& text, int duration_ms)> flash_hint;
    // Whether each document writer is there (the start-up probe); unset means available.
    std::function<bool()> word_writer_available;
    std::function<bool()> pdf_writer_available;
};

struct SaveDialogRequest {
    QString initial_name;     // the proposed file name, without its extension
    QString default_suffix;   // "docx" / "pdf"
    QString filter;           // "Word文档 (*.docx)" / "PDF文件 (*.pdf)"
    QString directory;        // where the dialog opens: the last export folder, else Documents
    bool operator==(const SaveDialogRequest&) const = default;
};

class ExportMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int HINT_MS = 6000;
    static constexpr int MENU_OFFSET_Y = 30;

    using SaveFileChooser = std::function<QString(const SaveDialogRequest&)>;   // "" = cancelled
    using MessageBox = std::function<void(const QString& title, const QString& text)>;

    ExportMenu(ExportSources sources, QWidget* window);
    ~ExportMenu() override;

    QMenu* menu() const { return menu_; }
    // Shows the menu with its top-left corner 30 px below the button's top-left corner.
    void popup(QWidget* export_button);

    void export_word(bool include_suggestion = true);
    void export_pdf(bool include_suggestion = true);
    void export_supervisor_word();
    void export_supervisor_pdf();

    void set_save_file_chooser(SaveFileChooser chooser) { choose_file_ = std::move(chooser); }
    void set_warning_box(MessageBox box) { warn_ = std::move(box); }
    void set_error_box(MessageBox box) { error_ = std::move(box); }
    void set_clock(std::function<QDateTime()> clock) { now_ = std::move(clock); }
    void set_pdf_font_candidates(QStringList candidates) { font_candidates_ = std::move(candidates); }
    void set_recent_folders(RecentFolders folders) { folders_ = std::move(folders); }

    // The name proposed for a conversation export made at `time`: "咨询记录_YYYY-MM-DD_HHMMSS".
    static QString conversation_file_name(const QDateTime& time);

private:
    enum class Format { Word, Pdf };
    SaveDialogRequest request_for(Format format, const QString& initial_name) const;
    // Shows the "缺少依赖" box and returns false when the format's writer is missing.
    bool writer_available(Format format);
    QString default_choose_file(const SaveDialogRequest& request) const;
    // Runs the dialog and the writer; flashes the hint or shows the failure box.
    void write_to_chosen_file(Format format, const QString& initial_name,
                              const std::function<void(const QString& path)>& write);
    void export_conversation(Format format, bool include_suggestion);
    void export_supervisor(Format format);

    ExportSources sources_;
    QWidget* window_;   // the parent; outlives this object
    QMenu* menu_;
    SaveFileChooser choose_file_;
    MessageBox warn_;
    MessageBox error_;
    std::function<QDateTime()> now_;
    QStringList font_candidates_;
    RecentFolders folders_;
};

}  // namespace tessomir::ui
