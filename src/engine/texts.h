// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's own user-visible strings, kept in one place.
#include <QString>

namespace tessomir::texts {

inline const QString NO_API_KEY = QStringLiteral("错误：请先设置 API Key（点击⚙ 设置）。");
inline const QString TYPING = QStringLiteral("对方正在输入…");
inline const QString WELCOME_LOG_ROLE = QStringLiteral("系统");

inline const QString SAVE_TITLE = QStringLiteral("保存对话");
inline const QString DISCARD_TITLE = QStringLiteral("丢弃对话");
inline const QString DISCARD_ROUND = QStringLiteral("不保存将永久丢失当前对话内容，确定要丢弃吗？");
inline const QString DISCARD_ACTIVE = QStringLiteral("当前有未保存的对话内容，重置后将永久丢失，确定要继续吗？");
inline const QString CLOSE_TITLE = QStringLiteral("退出");
inline const QString CLOSE_UNSAVED = QStringLiteral("本轮对话尚未保存，是否保存后退出？");
inline const QString END_TITLE = QStringLiteral("结束咨询");
inline const QString END_ACTIVE = QStringLiteral("当前有未保存的对话内容，结束后将丢失。\n确定要结束吗？");
inline const QString END_IDLE = QStringLiteral("确定要结束当前咨询吗？");
inline const QString ROLE_TITLE = QStringLiteral("切换角色");
inline const QString ROLE_TEXT = QStringLiteral("切换角色将重置当前对话，未保存的对话将丢失。\n是否继续？");
inline const QString THERAPY_TITLE = QStringLiteral("切换流派");
inline const QString CLIENT_SWITCH_TITLE = QStringLiteral("切换来访者");
inline const QString LOAD_TITLE = QStringLiteral("加载历史对话");
inline const QString LOAD_TEXT = QStringLiteral("加载历史对话将丢弃当前正在进行的对话（未保存的内容会丢失），确定要继续吗？");
inline const QString INFO_TITLE = QStringLiteral("提示");
inline const QString EMPTY_ROUND = QStringLiteral("该轮对话没有记录。");
inline const QString LOADED_HINT = QStringLiteral("已加载历史对话，可继续咨询");

inline const QString PROGRESS_TITLE = QStringLiteral("保存咨询记录");
inline const QString PROGRESS_SUMMARY = QStringLiteral("正在生成 AI 摘要...");
inline const QString PROGRESS_DONE = QStringLiteral("✓ 保存完成！");
inline const QString SUMMARY_FAILED = QStringLiteral("摘要生成失败。");
// A round stored with the fallback summary: the hint must not claim a summary was made.
inline const QString SAVED_SUMMARY_FAILED = QStringLiteral("✓ 第 %1 轮对话已保存（摘要生成失败）");
// The current client's profile has left the store (deleted in the client manager): the round
// reaches no file, so it stays unsaved and the trainee is told why.
inline const QString CLIENT_GONE = QStringLiteral("未保存：来访者「%1」已不在来访者列表中，请重新选择来访者后再保存");

inline const QString CLIENT_BUTTON_NONE = QStringLiteral("👥 选择来访者");
inline const QString TIMER_IDLE = QStringLiteral("⏱ 00:00");

inline const QString SUPERVISOR = QStringLiteral("督导师");
inline const QString ME = QStringLiteral("我");
// Failures that are logged and also shown to the trainee (a card or a flashed hint).
inline const QString QUESTION_FAILED = QStringLiteral("提问失败: %1");
inline const QString SETTINGS_SAVE_FAILED = QStringLiteral("保存设置失败: %1");
inline const QString THERAPIES_SAVE_FAILED = QStringLiteral("保存自定义流派失败: %1");
inline const QString NO_SELECTION = QStringLiteral("请先在聊天区或建议区划选要引用的文字");

}  // namespace tessomir::texts
