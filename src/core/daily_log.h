// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily conversation log: one single-line JSON record per message shown, appended to
// {home}/心理咨询记录/对话记录_{YYYY-MM-DD}.jsonl, the date fixed when the log is made.
#include <QDate>
#include <QString>

namespace tessomir {

class DailyLog {
public:
    // Computes the path and creates the directory (with parents).
    explicit DailyLog(const QString& home_dir, QDate date = QDate::currentDate());
    const QString& path() const { return path_; }
    void ensure_dir() const;
    // Appends {timestamp, role, content, analysis, therapy, user_role}; a failure logs
    // "保存历史记录失败: {error}" and is ignored.
    void append(const QString& role, const QString& content, const QString& analysis,
                const QString& therapy, const QString& user_role) const;

private:
    QString path_;
};

}  // namespace tessomir
