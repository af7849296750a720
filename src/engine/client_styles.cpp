// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/client_styles.h"

namespace tessomir {

namespace {

// Every style holds for the whole conversation and stays unspoken.
const QString kKeepInCharacter =
    QStringLiteral("这种风格贯穿整场对话，请始终以来访者的身份自然地说话，不要提及、解释或跳出这种风格。");

// Takes UTF-8 text and ends the prompt with the shared stay-in-character sentence, so a style
// added through here cannot lack it.
ClientStyle style(const char* name, const char* tooltip, const char* prompt) {
    return {QString::fromUtf8(name), QString::fromUtf8(tooltip), QString::fromUtf8(prompt) + kKeepInCharacter};
}

std::vector<ClientStyle> make_table() {
    std::vector<ClientStyle> table;
    // Built without style(), which would append the shared sentence: the prompt must stay empty,
    // as that is how the functions below know there is no paragraph to add or strip. The entry
    // must also stay first, because client_style falls back on the front of the table.
    table.push_back({DEFAULT_CLIENT_STYLE, QStringLiteral("默认：来访者按其资料自然表达，不附加对话风格"), QString()});
    table.push_back(style("平实", "平实：来访者直接、平实地回答，不夸张也不回避",
                          "你说话直接、平实，问什么答什么，用朴素的日常语言讲清自己的经历和感受。"
                          "你不夸大、不渲染情绪，也不刻意回避或绕弯子。"));
    table.push_back(style("情绪化", "情绪化：来访者心烦、易激惹，可能反驳或顶撞咨询师",
                          "你此刻心烦意乱、容易被激惹，情绪起伏明显，说话常带着委屈、烦躁或不满。"
                          "当你觉得咨询师没听懂你、在说教或急着给建议时，你会直接反驳、质疑甚至顶撞；"
                          "你不会因为一两句安慰就立刻平静下来或配合。"));
    table.push_back(style("话多", "话多：来访者回答冗长详尽，常扯到细枝末节",
                          "你很健谈，每次回答都说得很长很细，会讲出时间、地点、人物的种种细节，常从一件事扯到相关的细枝末节。"
                          "你很少简短作答，需要咨询师适时聚焦和引导，才会回到重点。"));
    table.push_back(style("寡言", "寡言：来访者回答简短、有所保留，问得好才多说",
                          "你话很少、心存戒备，回答通常只有一两句话，这一点优先于上文对回复字数的要求。"
                          "你不会主动展开或透露内心感受；只有当咨询师的提问具体、温和，让你感到被尊重和理解时，你才会多说一些。"));
    table.push_back(style("跑题", "跑题：来访者常岔到与话题无关的事情上",
                          "你说着说着常常岔开话题，突然谈起与当前问题无关的事，比如最近看的剧、天气、同事的八卦或别人的经历。"
                          "你不会一直围绕咨询师的问题作答；被温和地拉回来后，过一会儿又可能再次跑题。"));
    table.push_back(style("讨好", "讨好：来访者轻易附和、隐藏不同意见，说咨询师似乎想听的话",
                          "你很在意咨询师怎么看你，总是顺着咨询师的话说，很快表示同意或感谢，说出你以为咨询师想听的答案。"
                          "你不会直接表达不同意见或不满，即使心里并不认同也会藏起来；只有当咨询师明确接纳不同想法并耐心追问时，"
                          "你才可能吞吞吐吐地说出真实感受。"));
    return table;
}

}  // namespace

const std::vector<ClientStyle>& client_styles() {
    // Built on the first call and never changed afterwards, so the references client_style hands
    // out stay valid while the program runs.
    static const std::vector<ClientStyle> table = make_table();
    return table;
}

QStringList client_style_names() {
    QStringList names;
    for (const ClientStyle& s : client_styles()) names << s.name;
    return names;
}

// An unknown or empty name gives the default style, so callers need not check names they have
// stored.
const ClientStyle& client_style(const QString& name) {
    for (const ClientStyle& s : client_styles()) {
        if (s.name == name) return s;
    }
    return client_styles().front();
}

// The heading goes in only together with a prompt; the default style therefore leaves a system
// prompt exactly as it was.
QString client_style_paragraph(const QString& style) {
    const ClientStyle& s = client_style(style);
    return s.prompt.isEmpty() ? QString() : CLIENT_STYLE_HEADING + s.prompt;
}

QString with_client_style(const QString& system_prompt, const QString& style) {
    return system_prompt + client_style_paragraph(style);
}

// Undoes with_client_style without being told which style was used, by looking for each style's
// full paragraph. The match is exact: once a prompt, the shared sentence or the heading is
// reworded, paragraphs written with the old wording are no longer found and stay in the entry.
QString strip_client_style(const QString& system_entry) {
    QString entry = system_entry;
    // The paragraphs are fixed texts, so only a paragraph this program wrote is matched; the
    // last one is ours (the rest of the entry may quote anything a profile holds).
    for (const ClientStyle& s : client_styles()) {
        if (s.prompt.isEmpty()) continue;
        const QString paragraph = CLIENT_STYLE_HEADING + s.prompt;
        const qsizetype at = entry.lastIndexOf(paragraph);
        if (at >= 0) {
            entry.remove(at, paragraph.size());
            // One paragraph at most is removed, that of the first style in table order that is
            // found.
            break;
        }
    }
    return entry;
}

// Exchanges the style of a finished entry while keeping the continuation text last: base + old
// style + continuation becomes base + new style + continuation. With the default style the old
// paragraph just goes. If the entry does not end with the continuation, the new paragraph is put
// at the very end.
QString restyle_system_entry(const QString& system_entry, const QString& continuation,
                             const QString& style) {
    QString entry = strip_client_style(system_entry);
    if (!continuation.isEmpty() && entry.endsWith(continuation)) {
        entry.chop(continuation.size());
        return with_client_style(entry, style) + continuation;
    }
    return with_client_style(entry, style);
}

}  // namespace tessomir
