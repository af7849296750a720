// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own dialogs speak Chinese whatever the system's language (ctest runs these under LANG=C
// and en_US too): translated texts, the file dialog's kinds of entries, and Chinese dates.
#include "ui/qt_chinese.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDate>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessomir::ui;

namespace {

// Installs the Chinese parts for one test and takes them away again.
struct ChineseQt {
    // Dereferences the application instance, so one must exist before the test starts. The
    // returned pointer can be null, which the destructor allows for and the first test asserts
    // against.
    ChineseQt() : translator(install_chinese_qt(*QCoreApplication::instance())) {}
    ~ChineseQt() {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        // The default locale is process-wide, so it is put back even when no translator was
        // installed. Otherwise the Chinese locale would carry over into later tests in the same
        // run.
        QLocale::setDefault(QLocale::system());
    }
    ChineseQtTranslator* translator;
};

TEST(QtChinese, QtsOwnTextsReadChinese) {
    ChineseQt chinese;
    ASSERT_NE(chinese.translator, nullptr) << "qt6-translations-l10n is installed by bootstrap";
    // Qt looks a text up by context, source and disambiguation, so the Folder row passes the one
    // that goes with it and the others pass nullptr.
    const struct { const char* context; const char* source; const char* disambiguation; const char* chinese; } cases[] = {
        {"QPlatformTheme", "Cancel", nullptr, "取消"},
        {"QFileDialog", "Look in:", nullptr, "查找范围"},
        {"QFileSystemModel", "Date Modified", nullptr, "修改日期"},
        {"QAbstractFileIconProvider", "Folder", "All other platforms", "文件夹"},
        {"QAbstractFileIconProvider", "Drive", nullptr, "驱动器"},
    };
    for (const auto& c : cases) {
        // An untranslated text comes back as its English source and fails here. Asking for
        // contains() rather than equality leaves room for extras in the translation, such as a
        // colon or a shortcut letter.
        EXPECT_TRUE(QCoreApplication::translate(c.context, c.source, c.disambiguation)
                        .contains(QString::fromUtf8(c.chinese)))
            << c.context << " " << c.source << " → "
            << QCoreApplication::translate(c.context, c.source, c.disambiguation).toStdString();
    }
}

TEST(QtChinese, TheFileDialogsListShowsChineseKindsAndDates) {
    ChineseQt chinese;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("资料")));
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(dir.filePath(QStringLiteral("资料")))),
              QStringLiteral("文件夹"));

    // The test never sets a locale itself, so this name shows that installing the Chinese parts
    // changes the default locale as well.
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    const QString date = QLocale().toString(QDate(2027, 1, 2), QLocale::ShortFormat);
    EXPECT_FALSE(date.contains(QStringLiteral("Jan"))) << date.toStdString();

    // The file dialog's list: its own model, seen through the view every dialog of the
    // program puts on it.
    QFileDialog dialog(nullptr, QStringLiteral("选择来访者资料文件"), dir.path());
    // A platform's native dialog would not show its list through Qt's model and proxy, which are
    // what the rest of the test inspects.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    use_default_locale_dates(dialog);
    QAbstractProxyModel* shown = dialog.proxyModel();
    ASSERT_NE(qobject_cast<DefaultLocaleDates*>(shown), nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(shown->sourceModel());
    ASSERT_NE(files, nullptr);
    // The file system model's index belongs to the source model. It has to be mapped before the
    // proxy can take it as a parent.
    const QModelIndex root = shown->mapFromSource(files->index(dir.path()));
    // QFileSystemModel reads folders in the background, so the row turns up only after events have
    // run. The one expected row is the subfolder made above.
    QTRY_COMPARE_WITH_TIMEOUT(shown->rowCount(root), 1, 5000);
    const QModelIndex folder = shown->index(0, 0, root);
    EXPECT_EQ(shown->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
    const QString modified = shown->data(folder.siblingAtColumn(DefaultLocaleDates::DATE_COLUMN)).toString();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    EXPECT_FALSE(modified.isEmpty());
    EXPECT_FALSE(modified.contains(latin)) << modified.toStdString();   // not "2 Jan 2027"
    EXPECT_EQ(shown->headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
}

}  // namespace
