// SPDX-License-Identifier: GPL-3.0-or-later
// The export menu driven as a user would: its entries, the save dialogs, the files it writes,
// the hint and the boxes.
#include "core/constants.h"
#include "core/json.h"
#include "export/docx_reader.h"
#include "ui/export_menu.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/platform_traits.h"

using namespace tessomir;
using tessomir::ui::ExportMenu;
using tessomir::ui::SaveDialogRequest;

namespace {

// The export menu is exercised from the triggered entry to the finished file. Its sources are
// callbacks into the fixture, so a test changes the role, messages or supervisor pane and the next
// export reads them. In ExportMenuTest the save dialog and the boxes are replaced by recorders,
// and next_path must be set before an entry is triggered, since it is the chooser's answer.
// RealDialogs adds a second menu without those replacements and operates Qt's own dialogs from a
// timer while the export call blocks. Written documents are read back as text and compared.
struct Box {
    QString title;
    QString text;
};

// Without an analysis the JSON value is null. The role goes through fromLatin1, so it has to be
// plain ASCII or Latin-1, and the timestamp is the same for all messages.
ConversationMessage msg(const char* role, const QString& content, Json analysis = nullptr) {
    return {QString::fromLatin1(role), content, std::move(analysis), QStringLiteral("2024-05-01T10:00:00.000000")};
}

// The last argument, a dash, makes pdftotext write to standard output. simplified() turns each run
// of white space into one space, so the page layout's line breaks and indents do not matter. If
// the program cannot run, the result is empty and the checks for expected text fail.
QString pdf_text(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class ExportMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        messages = {msg("system", QStringLiteral("提示词")), msg("system_display", QStringLiteral("欢迎")),
                    msg("user", QStringLiteral("最近睡不好")),
                    msg("assistant", QStringLiteral("能多说一些吗？"),
                        Json{{"technique", "开放式提问"}, {"goal", "收集信息"}, {"suggestion", "保持耐心"}})};
        // Two cards in the pane's form: a header with time and speaker, then the indented text.
        pane = QStringLiteral("\n\n ▌ 10:15:30  督导师\n  多共情\n\n\n\n ▌ 10:16:02  我\n  怎么做？\n\n");
        ui::ExportSources sources;
        // The written return type keeps this a reference to the live vector. Without it the lambda
        // would return a copy, and the reference handed on would dangle.
        sources.messages = [this]() -> const std::vector<ConversationMessage>& { return messages; };
        sources.role = [this] { return role; };
        sources.therapy = [] { return QStringLiteral("认知行为"); };
        sources.supervisor_text = [this] { return pane; };
        sources.flash_hint = [this](const QString& text, int ms) { hints.push_back({text, ms}); };
        sources.word_writer_available = [this] { return word_available; };
        sources.pdf_writer_available = [this] { return pdf_available; };
        menu = new ExportMenu(sources, &window);
        // Takes the place of the save dialog: the request is kept for the checks and next_path is
        // the answer. An empty path stands for a cancelled dialog.
        menu->set_save_file_chooser([this](const SaveDialogRequest& request) {
            requests.push_back(request);
            return next_path;
        });
        menu->set_warning_box([this](const QString& t, const QString& x) { warnings.push_back({t, x}); });
        menu->set_error_box([this](const QString& t, const QString& x) { errors.push_back({t, x}); });
        // A fixed clock makes the proposed name predictable: 咨询记录_2024-06-01_093000.
        menu->set_clock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0)); });
        // The dialogs' folder memory lives apart from the export folder; the last export went to dir.
        ASSERT_TRUE(config_dir.isValid());
        folders = ui::RecentFolders(config_dir.filePath(QStringLiteral("ui.ini")));
        folders.remember(ui::FolderKind::Export, dir.path());
        menu->set_recent_folders(folders);
    }

    // The separator is listed as dashes, so its place is checked with the rest.
    QStringList action_texts() const {
        QStringList texts;
        for (QAction* action : menu->menu()->actions()) {
            texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        }
        return texts;
    }

    // The index counts the separator too: 0 to 3 are the conversation exports, 4 is the separator,
    // 5 and 6 are the supervisor records.
    QAction* action(int index) const { return menu->menu()->actions().at(index); }

    QTemporaryDir dir;
    QTemporaryDir config_dir;
    ui::RecentFolders folders;
    QWidget window;
    ExportMenu* menu = nullptr;
    std::vector<ConversationMessage> messages;
    QString role = Role::CLIENT;
    QString pane;
    QString next_path;
    bool word_available = true;
    bool pdf_available = true;
    // The four lists record what the menu asked for and showed. They only grow, so a test that
    // counts for each case has to clear them itself.
    std::vector<SaveDialogRequest> requests;
    std::vector<std::pair<QString, int>> hints;
    std::vector<Box> warnings;
    std::vector<Box> errors;
};

TEST_F(ExportMenuTest, MenuEntriesInOrderWithoutTearOff) {
    EXPECT_EQ(action_texts(), (QStringList{QStringLiteral("导出为 Word (含建议)"), QStringLiteral("导出为 Word (不含建议)"),
                                           QStringLiteral("导出为 PDF (含建议)"), QStringLiteral("导出为 PDF (不含建议)"),
                                           QStringLiteral("---"), QStringLiteral("导出督导记录 (Word)"),
                                           QStringLiteral("导出督导记录 (PDF)")}));
    EXPECT_FALSE(menu->menu()->isTearOffEnabled());
}

TEST_F(ExportMenuTest, PopupOpensThirtyPixelsBelowTheButton) {
    window.resize(400, 300);
    auto* button = new QPushButton(QStringLiteral("📤 导出"), &window);
    button->move(40, 20);
    window.show();
    // The window is shown and its events are run before the popup, so the button's global position
    // is settled.
    QApplication::processEvents();
    menu->popup(button);
    EXPECT_TRUE(menu->menu()->isVisible());
    // The 30 pixels count from the button's top-left corner, not from its lower edge.
    EXPECT_EQ(menu->menu()->pos(), button->mapToGlobal(QPoint(0, 30)));
    // An open popup takes the mouse and keyboard, so it is hidden before the test ends.
    menu->menu()->hide();
}

TEST_F(ExportMenuTest, EachEntryWritesItsDocumentAndFlashesTheHint) {
    // The PDF cases are read with an external program, so the whole test is skipped where such
    // readers are not run.
    if (!tessomir::test::host_readers_run()) GTEST_SKIP() << tessomir::test::kNoHostReaders;
    struct Case {
        int action;
        const char* file;
        SaveDialogRequest request;
        QStringList present;
        QStringList absent;
    };
    // A conversation export proposes a dated name; the supervisor record keeps "督导记录".
    const QString dated = QStringLiteral("咨询记录_2024-06-01_093000");
    const SaveDialogRequest word{dated, QStringLiteral("docx"), QStringLiteral("Word文档 (*.docx)"), dir.path()};
    const SaveDialogRequest pdf{dated, QStringLiteral("pdf"), QStringLiteral("PDF文件 (*.pdf)"), dir.path()};
    // The supervisor requests differ from the conversation ones only in the proposed name, which
    // carries no date.
    const SaveDialogRequest record_word{QStringLiteral("督导记录"), word.default_suffix, word.filter, dir.path()};
    const SaveDialogRequest record_pdf{QStringLiteral("督导记录"), pdf.default_suffix, pdf.filter, dir.path()};
    const QString analysis = QStringLiteral("【技术】开放式提问");
    const std::vector<Case> cases = {
        {0, "含建议.docx", word, {QStringLiteral("心理咨询对话记录"), QStringLiteral("来访者: 最近睡不好"), analysis}, {}},
        {1, "不含建议.docx", word, {QStringLiteral("咨询师: 能多说一些吗？")}, {analysis, QStringLiteral("欢迎")}},
        {2, "含建议.pdf", pdf, {QStringLiteral("导出时间: 2024-06-01 09:30:00"), analysis}, {}},
        {3, "不含建议.pdf", pdf, {QStringLiteral("来访者: 最近睡不好")}, {analysis}},
        {5, "督导.docx", record_word, {QStringLiteral("心理咨询督导记录"), QStringLiteral("10:16:02  我"), QStringLiteral("怎么做？")}, {}},
        {6, "督导.pdf", record_pdf, {QStringLiteral("心理咨询督导记录"), QStringLiteral("多共情")}, {}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the counts of one below belong to this export alone.
        requests.clear();
        hints.clear();
        next_path = dir.filePath(QString::fromUtf8(c.file));
        action(c.action)->trigger();
        SCOPED_TRACE(c.file);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], c.request);
        ASSERT_TRUE(QFileInfo::exists(next_path));
        const QString text = next_path.endsWith(QLatin1String(".docx"))
                                 ? DocxReader::read_text(next_path)
                                 : pdf_text(next_path);
        for (const QString& piece : c.present) {
            EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << "\nin: " << text.toStdString();
        }
        for (const QString& piece : c.absent) {
            EXPECT_FALSE(text.contains(piece)) << piece.toStdString();
        }
        ASSERT_EQ(hints.size(), 1u);
        // The hint gives the bare file name, not the whole path.
        EXPECT_EQ(hints[0].first, QStringLiteral("✓ 已导出: ") + QString::fromUtf8(c.file));
        EXPECT_EQ(hints[0].second, 6000);
    }
    // These lists are not cleared in the loop, so the two checks cover all six exports.
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExportMenuTest, TheNextExportOpensInTheFolderOfTheLastOne) {
    QTemporaryDir elsewhere;
    // SetUp remembered dir, so the first export opens there and saves to elsewhere. The second
    // opens in elsewhere and saves to dir, and the third opens in dir again, writing over the same
    // b.pdf.
    next_path = elsewhere.filePath(QStringLiteral("a.docx"));
    action(0)->trigger();
    next_path = dir.filePath(QStringLiteral("b.pdf"));
    action(6)->trigger();
    action(3)->trigger();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].directory, dir.path());
    EXPECT_EQ(requests[1].directory, elsewhere.path());
    EXPECT_EQ(requests[2].directory, dir.path());
    // The memory is the settings file's, so a later window (a later start) opens there too.
    EXPECT_EQ(ui::RecentFolders(config_dir.filePath(QStringLiteral("ui.ini"))).folder(ui::FolderKind::Export), dir.path());
    // A cancelled dialog remembers nothing.
    next_path.clear();
    action(1)->trigger();
    EXPECT_EQ(folders.folder(ui::FolderKind::Export), dir.path());
}

TEST_F(ExportMenuTest, TheProposedNameFollowsTheClock) {
    // The time is written as 235958, without colons, which Windows does not allow in file names.
    EXPECT_EQ(ExportMenu::conversation_file_name(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58))),
              QStringLiteral("咨询记录_2025-12-31_235958"));
    EXPECT_FALSE(ExportMenu::conversation_file_name(QDateTime::currentDateTime()).contains(QLatin1Char(':')));
}

TEST_F(ExportMenuTest, NothingToExportWarnsWithoutADialog) {
    struct Case {
        const char* name;
        std::vector<ConversationMessage> messages;
        QString pane;
        int action;
        QString warning;
    };
    const QString no_conversation = QStringLiteral("没有对话内容可导出");
    const QString no_record = QStringLiteral("没有督导记录可导出");
    // The rows hold copies of the messages and the pane, so the last two still carry the full
    // conversation after the loop has overwritten the members.
    const std::vector<Case> cases = {
        {"no messages", {}, pane, 0, no_conversation},
        {"only the system prompt", {msg("system", QStringLiteral("p"))}, pane, 2, no_conversation},
        {"empty pane", messages, QString(), 5, no_record},
        {"only skipped cards", messages, QStringLiteral("\n\n ▌ 10:00:00  督导师\n  暂无建议\n\n"), 6, no_record},
    };
    for (const auto& c : cases) {
        // The sources read these members at the time of the export, so setting them is enough and
        // the menu need not be built again.
        messages = c.messages;
        pane = c.pane;
        warnings.clear();
        action(c.action)->trigger();
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_EQ(warnings[0].title, QStringLiteral("提示")) << c.name;
        EXPECT_EQ(warnings[0].text, c.warning) << c.name;
    }
    // The content is checked before the chooser is called, so none of the four cases may have made
    // a request.
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(hints.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExportMenuTest, AMissingWriterIsNamedAndNothingElseHappens) {
    struct Case {
        bool word;
        bool pdf;
        int action;
        const char* component;
    };
    // Entries 0 and 5 need the Word writer, 3 and 6 the PDF writer. Each row switches off just the
    // one its entry needs.
    const std::vector<Case> cases = {
        {false, true, 0, "Word"}, {false, true, 5, "Word"}, {true, false, 3, "PDF"}, {true, false, 6, "PDF"}};
    for (const auto& c : cases) {
        word_available = c.word;
        pdf_available = c.pdf;
        errors.clear();
        action(c.action)->trigger();
        ASSERT_EQ(errors.size(), 1u) << c.action;
        EXPECT_EQ(errors[0].title, QStringLiteral("缺少依赖"));
        EXPECT_TRUE(errors[0].text.contains(QString::fromLatin1(c.component))) << errors[0].text.toStdString();
    }
    // The other format still exports.
    word_available = true;
    pdf_available = false;
    next_path = dir.filePath(QStringLiteral("ok.docx"));
    errors.clear();
    action(0)->trigger();
    EXPECT_TRUE(errors.empty());
    // Requests were not cleared after the loop, so a single one also shows that the four refused
    // entries never reached the chooser.
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(hints.size(), 1u);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ExportMenuTest, CancellingTheDialogWritesAndShowsNothing) {
    next_path.clear();
    // Index 4 is the separator and is left out, which gives six requests.
    for (int index : {0, 1, 2, 3, 5, 6}) {
        action(index)->trigger();
    }
    EXPECT_EQ(requests.size(), 6u);
    // The folder can be expected empty because the remembered folders are kept in config_dir.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(hints.empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExportMenuTest, AnUnwritablePathShowsExportFailedAndNoHint) {
    // The parent folder does not exist, so writing must fail. The name has no suffix and so serves
    // both formats.
    next_path = dir.filePath(QStringLiteral("missing-dir/out"));
    // Snapshots to show that a failed export leaves the conversation and the pane as they were.
    const auto before_messages = messages;
    const QString before_pane = pane;
    for (int index : {0, 2, 5, 6}) {
        errors.clear();
        action(index)->trigger();
        ASSERT_EQ(errors.size(), 1u) << index;
        EXPECT_EQ(errors[0].title, QStringLiteral("导出失败"));
        EXPECT_TRUE(errors[0].text.contains(QStringLiteral("missing-dir"))) << errors[0].text.toStdString();
    }
    EXPECT_TRUE(hints.empty());
    EXPECT_EQ(messages, before_messages);
    EXPECT_EQ(pane, before_pane);
}

TEST_F(ExportMenuTest, CounsellorRoleExportsTheCounsellorAnalysisLines) {
    role = Role::COUNSELOR;
    // In this role the user message is the counsellor's. Its technique, highlight and weakness
    // become lines of their own, while the goal must not appear.
    messages = {msg("system", QStringLiteral("p")),
                msg("user", QStringLiteral("你好"),
                    Json{{"technique", "倾听"}, {"goal", "不导出"}, {"highlight", "温和"}, {"weakness", "太快"}})};
    next_path = dir.filePath(QStringLiteral("c.docx"));
    menu->export_word();
    // The first four paragraphs come before the conversation and are skipped. The system message
    // gives no paragraph, so the list starts at 咨询师: 你好.
    EXPECT_EQ(DocxReader::paragraphs(next_path).mid(4),
              (QStringList{QStringLiteral("咨询师: 你好"), QStringLiteral("【技术】倾听"), QStringLiteral("【精彩点】温和"),
                           QStringLiteral("【不足】太快")}));
}

TEST_F(ExportMenuTest, RepliesArrivingWhileTheDialogIsOpenAreExported) {
    // The save dialog runs an event loop, so posted replies can grow the conversation.
    next_path = dir.filePath(QStringLiteral("late.docx"));
    // This chooser adds 100 messages before it answers. The vector may move its storage meanwhile,
    // so an export must not hold iterators or element references across the dialog.
    menu->set_save_file_chooser([this](const SaveDialogRequest&) {
        for (int i = 0; i < 100; ++i) {
            messages.push_back(msg("assistant", QStringLiteral("迟到的回复 %1").arg(i)));
        }
        return next_path;
    });
    menu->export_word(false);
    const QStringList paragraphs = DocxReader::paragraphs(next_path);
    ASSERT_FALSE(paragraphs.isEmpty());
    // The replies are numbered from 0, so finding 99 at the end shows that the whole batch was
    // written.
    EXPECT_EQ(paragraphs.last(), QStringLiteral("咨询师: 迟到的回复 99"));
}

// The real dialog and the real box, found as the active modal widget once they are up.
class RealDialogs : public ExportMenuTest {
protected:
    // The base SetUp runs first, because it fills the messages, the pane and the folders used
    // here.
    void SetUp() override {
        ExportMenuTest::SetUp();
        ui::ExportSources sources;
        sources.messages = [this]() -> const std::vector<ConversationMessage>& { return messages; };
        sources.role = [this] { return role; };
        sources.therapy = [] { return QStringLiteral("认知行为"); };
        sources.supervisor_text = [this] { return pane; };
        sources.flash_hint = [this](const QString& text, int ms) { hints.push_back({text, ms}); };
        // No chooser and no boxes are set on this menu, so it opens the real ones. The callbacks
        // for the writers' availability are left empty, and the exports below must still run.
        plain = new ExportMenu(sources, &window);
        plain->set_recent_folders(folders);
        plain->set_clock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0)); });
    }

    // Runs fn on the modal widget as soon as the event loop shows one.
    template <typename W>
    void when_modal(std::function<void(W*)> fn) {
        // This has to be called before the export. The export call blocks in the dialog's event
        // loop, and it is that loop which fires the timer. The function is captured by copy,
        // because the timer runs after when_modal has returned.
        QTimer::singleShot(0, [this, fn] {
            auto* widget = qobject_cast<W*>(QApplication::activeModalWidget());
            if (widget == nullptr) {
                ADD_FAILURE() << "no modal widget of the expected kind";
                if (QApplication::activeModalWidget() != nullptr) {
                    // A dialog of the wrong kind is closed, since the export call would otherwise
                    // wait for it forever and the test would hang instead of failing.
                    QApplication::activeModalWidget()->close();
                }
                return;
            }
            fn(widget);
        });
    }

    ExportMenu* plain = nullptr;
};

TEST_F(RealDialogs, TheSaveDialogProposesTheRecordNameAndAddsTheSuffix) {
    QString proposed;
    QStringList filters;
    QString suffix;
    // Starts with some text, so the check for an empty title passes only if the callback really
    // ran.
    QString title = QStringLiteral("unset");
    when_modal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        // fileNameEdit is the object name of the line edit in Qt's own file dialog. If it is not
        // found, proposed stays empty and the comparison below fails.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            proposed = name->text();
        }
        dialog->setDirectory(dir.path());
        // The name is chosen without a suffix, so the file 记录.docx proves that the dialog added
        // its default one.
        dialog->selectFile(dir.filePath(QStringLiteral("记录")));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so QFileDialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();   // QFileDialog checks the name first
    });
    plain->export_supervisor_word();
    EXPECT_EQ(proposed, QStringLiteral("督导记录"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Word文档 (*.docx)")});
    EXPECT_EQ(suffix, QStringLiteral("docx"));
    EXPECT_TRUE(title.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("记录.docx"))));
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].first, QStringLiteral("✓ 已导出: 记录.docx"));
}

TEST_F(RealDialogs, TheSaveDialogOpensInTheLastExportFolderWithADatedName) {
    QTemporaryDir last;
    // A file path is remembered here, where SetUp passed a folder. The dialog is expected to open
    // in the folder that holds the file.
    folders.remember(ui::FolderKind::Export, last.filePath(QStringLiteral("earlier.pdf")));
    QString opened_in;
    QString proposed;
    when_modal<QFileDialog>([&](QFileDialog* dialog) {
        opened_in = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) proposed = name->text();
        // The proposals are all this test needs, so the dialog is cancelled and no file is
        // written.
        dialog->reject();
    });
    plain->export_word(true);
    EXPECT_EQ(opened_in, QDir(last.path()).absolutePath());
    EXPECT_EQ(proposed, QStringLiteral("咨询记录_2024-06-01_093000"));
}

TEST_F(RealDialogs, ClosingTheSaveDialogCancels) {
    when_modal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // Blocks until the callback above has rejected the dialog.
    plain->export_pdf(false);
    EXPECT_TRUE(hints.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(RealDialogs, TheFailureBoxCarriesTheReason) {
    QString box_title;
    QString box_text;
    when_modal<QFileDialog>([&](QFileDialog* dialog) {
        // The folder is missing, so the dialog can be accepted but the writing afterwards fails
        // and brings up the error box.
        dialog->selectFile(dir.filePath(QStringLiteral("missing-dir/x.docx")));
        static_cast<QDialog*>(dialog)->accept();   // QFileDialog checks the name first
        // The error box comes up after the dialog has closed.
        when_modal<QMessageBox>([&](QMessageBox* box) {
            // Runs inside the box's own event loop. The title and text are copied before accept(),
            // as the box may be gone once the export returns.
            box_title = box->windowTitle();
            box_text = box->text();
            box->accept();
        });
    });
    // Returns only after both the save dialog and the error box are closed, so the captured
    // strings are filled by then.
    plain->export_word(true);
    EXPECT_EQ(box_title, QStringLiteral("导出失败"));
    EXPECT_TRUE(box_text.contains(QStringLiteral("missing-dir"))) << box_text.toStdString();
    EXPECT_TRUE(hints.empty());
}

}  // namespace
