// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts in Chinese whatever the system's language: the file dialogs, the standard
// buttons and the dates they show. The whole window speaks Chinese, so Qt's parts do too.
#include <QIdentityProxyModel>
#include <QTranslator>

class QCoreApplication;
class QFileDialog;

namespace tessomir::ui {

// Qt's Chinese translation (qtbase_zh_CN from the translations directory), with the few
// texts that file lacks (the file dialogs' kinds of entries: "Folder", "Drive" …) supplied here.
class ChineseQtTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit ChineseQtTranslator(QObject* parent = nullptr);
    // Whether Qt's own translation file was found and read.
    bool has_qt_translation() const { return qt_loaded_; }

    QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    QTranslator qt_;
    bool qt_loaded_ = false;
};

// Installs the translator above (owned by app) and makes Chinese (China) the default locale,
// so dates and numbers that Qt formats read in Chinese. Returns the translator, or nullptr
// when Qt's translation file is missing (the locale is set either way).
ChineseQtTranslator* install_chinese_qt(QCoreApplication& app);

// The file list of Qt's own file dialog writes its dates in the system's locale, whatever the
// default one is ("2 Jan 2027" under LANG=C). This view of its model writes them in the
// default locale. Over a QFileSystemModel only.
class DefaultLocaleDates : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static constexpr int DATE_COLUMN = 3;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Every file dialog of the program goes through this before it opens: the dates of Qt's own
// dialog follow the default locale (a native dialog speaks the system's language anyway).
void use_default_locale_dates(QFileDialog& dialog);

}  // namespace tessomir::ui
