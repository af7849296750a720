// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's fixed words and lists.
#include <QString>
#include <QStringList>
#include <array>

namespace tessomir {

namespace Role {
inline const QString CLIENT = QStringLiteral("来访者");
inline const QString COUNSELOR = QStringLiteral("咨询师");
}  // namespace Role

namespace VoiceType {
inline constexpr int FEMALE = 4197;
inline constexpr int MALE = 4195;
}  // namespace VoiceType

// "女" -> 4197, "男" -> 4195
int voice_for_word(const QString& gender_word);
// Voice of an AI client: exactly "女性" is the female voice, anything else the male one.
int voice_for_client_gender(const QString& gender);

inline const QStringList DEFAULT_THERAPIES = {
    QStringLiteral("精神分析"), QStringLiteral("认知行为"), QStringLiteral("整合流派"),
    QStringLiteral("人本主义"), QStringLiteral("后现代")};
inline const QString DEFAULT_THERAPY = QStringLiteral("认知行为");

inline const QStringList DEFAULT_CLIENT_PROBLEMS = {
    QStringLiteral("工作压力大，经常加班，与同事关系紧张，感觉被边缘化"),
    QStringLiteral("与伴侣关系出现危机，经常争吵，面临分手或离婚的困扰"),
    QStringLiteral("与父母关系疏远，长期缺乏沟通，感到孤独和不被理解"),
    QStringLiteral("自我价值感低，经常怀疑自己的能力，对未来感到迷茫"),
    QStringLiteral("焦虑情绪严重，经常失眠，担心身体健康和未来"),
    QStringLiteral("人际关系敏感，害怕社交，在人群中感到不自在"),
    QStringLiteral("职业选择困惑，不知道自己真正想要什么，面临转行压力"),
    QStringLiteral("学业压力大，临近毕业，对就业和前途感到焦虑"),
    QStringLiteral("经历创伤事件，情绪持续低落，难以走出阴影"),
    QStringLiteral("家庭责任重，在照顾老人和孩子之间感到身心俱疲")};

inline const QString APP_VERSION = QStringLiteral("1.0.0");
inline const QString PRODUCT_NAME = QStringLiteral("Tessomir");

}  // namespace tessomir
