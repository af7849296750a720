// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/persona_pools.h"

namespace tessomir {

// Despite the name, these are family names, which come first in Chinese: 张 with the given name 伟
// reads 张伟. Like the other lists here, it is filled during static initialization, so a static
// initializer in another source file must not rely on it being ready.
const QStringList FIRST_NAMES = {
    QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("刘"),
    QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("赵"),
    QStringLiteral("周"), QStringLiteral("吴"), QStringLiteral("徐"), QStringLiteral("孙"),
    QStringLiteral("胡"), QStringLiteral("朱"), QStringLiteral("高"), QStringLiteral("林"),
    QStringLiteral("何"), QStringLiteral("郭"), QStringLiteral("马"), QStringLiteral("罗")};

// No given name appears twice here or also in FEMALE_NAMES. With 20 family names and 28 given
// names, each of the two lists allows 560 different full names, 1120 together. Given names have
// one or two characters, so full names have two or three.
const QStringList MALE_NAMES = {
    QStringLiteral("伟"),   QStringLiteral("强"),   QStringLiteral("军"),   QStringLiteral("勇"),
    QStringLiteral("杰"),   QStringLiteral("磊"),   QStringLiteral("涛"),   QStringLiteral("浩"),
    QStringLiteral("鹏"),   QStringLiteral("飞"),   QStringLiteral("宇"),   QStringLiteral("浩宇"),
    QStringLiteral("志远"), QStringLiteral("子涵"), QStringLiteral("文博"), QStringLiteral("浩然"),
    QStringLiteral("明哲"), QStringLiteral("瑞霖"), QStringLiteral("建国"), QStringLiteral("建华"),
    QStringLiteral("国栋"), QStringLiteral("明"),   QStringLiteral("刚"),   QStringLiteral("龙"),
    QStringLiteral("斌"),   QStringLiteral("峰"),   QStringLiteral("辉"),   QStringLiteral("毅")};

const QStringList FEMALE_NAMES = {
    QStringLiteral("丽"),   QStringLiteral("芳"),   QStringLiteral("秀"),   QStringLiteral("英"),
    QStringLiteral("静"),   QStringLiteral("婷"),   QStringLiteral("玲"),   QStringLiteral("敏"),
    QStringLiteral("萍"),   QStringLiteral("红"),   QStringLiteral("雪"),   QStringLiteral("雨彤"),
    QStringLiteral("诗涵"), QStringLiteral("思雨"), QStringLiteral("梦琪"), QStringLiteral("雅婷"),
    QStringLiteral("欣怡"), QStringLiteral("晓萌"), QStringLiteral("婉清"), QStringLiteral("兰"),
    QStringLiteral("娟"),   QStringLiteral("琳"),   QStringLiteral("燕"),   QStringLiteral("洁"),
    QStringLiteral("慧"),   QStringLiteral("蕾"),   QStringLiteral("梅"),   QStringLiteral("云")};

// Each entry is one whole description: the 、 and ， are part of its text, not separators between
// entries.
const QStringList DEFAULT_PERSONALITY_TRAITS = {
    QStringLiteral("温和、内向，容易焦虑"),   QStringLiteral("外向、直爽，情绪化"),
    QStringLiteral("稳重、理性，压抑情感"),   QStringLiteral("敏感、多疑，缺乏安全感"),
    QStringLiteral("乐观、开朗，善于表达"),   QStringLiteral("固执、强势，控制欲强"),
    QStringLiteral("依赖、退缩，缺乏自信"),   QStringLiteral("独立、自主，内心孤独")};

// The phrases have no subject and no pronoun, so they fit a person of either gender; keep new
// entries that way.
const QStringList DEFAULT_EMOTION_STATES = {
    QStringLiteral("近期因工作压力感到疲惫和焦虑"), QStringLiteral("与伴侣冲突不断，情绪低落"),
    QStringLiteral("长期孤独，渴望被理解"),         QStringLiteral("对未来感到迷茫和恐惧"),
    QStringLiteral("因家庭矛盾感到愤怒和无力"),     QStringLiteral("自责内疚，自我价值感低"),
    QStringLiteral("对社交感到恐惧，回避人群"),     QStringLiteral("因健康问题感到忧虑"),
    QStringLiteral("对现状不满，渴望改变"),         QStringLiteral("因失去重要关系而悲伤")};

// The four description lists differ in length (8, 10, 6 and 6), so an index drawn for one may be
// out of range in another, and equal positions do not belong together.
const QStringList DEFAULT_SPEAKING_STYLES = {
    QStringLiteral("语速中等，会停顿思考，语气柔和"), QStringLiteral("语速快，语气急躁，表达直白"),
    QStringLiteral("语速慢，犹豫不决，声音低沉"),     QStringLiteral("语气平静，逻辑清晰，但回避情感"),
    QStringLiteral("语调高亢，情绪化，容易激动"),     QStringLiteral("轻声细语，缺乏主见，常附和")};

// One entry from each of the four description lists gives 8 × 10 × 6 × 6 = 2880 combinations.
const QStringList DEFAULT_COMMON_ACTIONS = {
    QStringLiteral("会不自觉地搓手指，低头"), QStringLiteral("频繁看手机，坐立不安"),
    QStringLiteral("双手抱臂，身体后仰"),     QStringLiteral("手指轻敲桌面，皱眉"),
    QStringLiteral("目光游移，不敢直视"),     QStringLiteral("偶尔叹气，紧握双手")};

}  // namespace tessomir
