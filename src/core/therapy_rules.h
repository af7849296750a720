// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Adding and deleting the user's own therapy approaches: the decisions, without dialogs.
#include <QString>
#include <QStringList>
#include <optional>

namespace tessomir {

namespace TherapyTexts {
inline const QString ADD_TITLE = QStringLiteral("添加流派");
inline const QString ADD_PROMPT = QStringLiteral("请输入新流派名称：");
inline const QString EXISTS = QStringLiteral("该流派已存在。");
inline const QString ONLY_CUSTOM = QStringLiteral("只能删除自定义添加的流派。");
inline const QString DELETE_TITLE = QStringLiteral("删除流派");
inline const QString INFO_TITLE = QStringLiteral("提示");
inline const QString SUCCESS_TITLE = QStringLiteral("成功");
QString delete_question(const QString& name);   // 确定要删除流派「{name}」吗？
QString deleted(const QString& name);           // 已删除流派「{name}」
}  // namespace TherapyTexts

// The built-in approaches followed by the custom ones.
QStringList all_therapies(const QStringList& custom_therapies);

struct TherapyAddDecision {
    enum Kind { Nothing, AlreadyExists, Add } kind = Nothing;
    QString name;   // the trimmed name for Add and AlreadyExists
};
// input: the dialog's text, nullopt when it was cancelled or closed. Names compare exactly.
TherapyAddDecision decide_add_therapy(const std::optional<QString>& input,
                                      const QStringList& all);

// Only an approach in the custom list can be deleted.
bool can_delete_therapy(const QString& shown, const QStringList& custom_therapies);

}  // namespace tessomir
