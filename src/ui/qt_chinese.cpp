// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_chinese.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace tessomir::ui {
namespace {

// One text, looked up by the same pair Qt uses, context and source; `chinese` is UTF-8 and is
// decoded as such on return.
struct Supplement {
    const char* context;
    const char* source;
    const char* chinese;
};

// Texts Qt 6 gained after its Chinese translation was last brought up to date: what the file
// dialogs write in their "Kind" column.
constexpr Supplement kSupplements[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "File Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
    {"QAbstractFileIconProvider", "Alias", "替身"},
    {"QAbstractFileIconProvider", "Unknown", "未知"},
    {"QAbstractFileIconProvider", "File", "文件"},
    {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
};

}  // namespace

ChineseQtTranslator::ChineseQtTranslator(QObject* parent) : QTranslator(parent) {
    qt_loaded_ = qt_.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString ChineseQtTranslator::translate(const char* context, const char* source, const char* disambiguation,
                                       int n) const {
    // Qt's own file goes first, so the supplements count only where it has no answer and give way
    // if it ever gains these texts.
    if (qt_loaded_) {
        QString text = qt_.translate(context, source, disambiguation, n);
        if (!text.isEmpty()) {
            return text;
        }
    }
    // strcmp below must not be given a null pointer.
    if (context == nullptr || source == nullptr) {
        return {};
    }
    for (const Supplement& s : kSupplements) {
        if (std::strcmp(context, s.context) == 0 && std::strcmp(source, s.source) == 0) {
            return QString::fromUtf8(s.chinese);
        }
    }
    // A null string tells Qt that this translator has no entry, so it asks the next one and
    // finally shows the source text.
    return {};
}

ChineseQtTranslator* install_chinese_qt(QCoreApplication& app) {
    // Done before the translation file is checked, so dates and numbers are Chinese even when
    // nullptr is returned.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new ChineseQtTranslator(&app);
    if (!translator->has_qt_translation()) {
        // Not yet installed, so it can simply be deleted; the supplements are not used on their
        // own without Qt's file.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

QVariant DefaultLocaleDates::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole && index.column() == DATE_COLUMN) {
        if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
            // The index belongs to this proxy, and the file model accepts only its own, hence
            // mapToSource. Other columns, other roles and other kinds of source model fall through
            // to the unchanged data.
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
    }
    return QIdentityProxyModel::data(index, role);
}

void use_default_locale_dates(QFileDialog& dialog) {
    // The dialog is the proxy's parent, so both go together.
    dialog.setProxyModel(new DefaultLocaleDates(&dialog));
}

}  // namespace tessomir::ui
