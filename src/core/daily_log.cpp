// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/daily_log.h"

#include "core/json.h"
#include "core/qt_strings.h"
#include "core/logging.h"
#include "core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessomir {

DailyLog::DailyLog(const QString& home_dir, QDate date)
    : path_(QDir(home_dir).filePath(QStringLiteral("心理咨询记录/对话记录_%1.jsonl")
                                        .arg(date.toString(QStringLiteral("yyyy-MM-dd"))))) {
    ensure_dir();
}

void DailyLog::ensure_dir() const {
    // A directory that cannot be made shows up as the append's error line.
    QDir().mkpath(QFileInfo(path_).absolutePath());
}

void DailyLog::append(const QString& role, const QString& content, const QString& analysis,
                      const QString& therapy, const QString& user_role) const {
    Json record = Json::object();
    record["timestamp"] = to_std(text::now_timestamp());
    record["role"] = to_std(role);
    record["content"] = to_std(content);
    record["analysis"] = to_std(analysis);
    record["therapy"] = to_std(therapy);
    record["user_role"] = to_std(user_role);
    const std::string line = dump_line(record) + '\n';

    // Unbuffered, so a short write is seen here rather than lost in close().
    QFile file(path_);
    const auto size = static_cast<qint64>(line.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        qCCritical(lcHistory).noquote() << QStringLiteral("保存历史记录失败: %1").arg(file.errorString());
        return;
    }
    // All or nothing: a short write is cut back off, so the next record never glues onto a
    // partial line.
    const qint64 before = file.size();
    const qint64 written = file.write(line.data(), size);
    if (written != size) {
        if (written > 0) {
            file.resize(before);
        }
        const QString reason = written < 0 ? file.errorString()
                                           : QStringLiteral("写入不完整（%1/%2 字节）").arg(written).arg(size);
        qCCritical(lcHistory).noquote() << QStringLiteral("保存历史记录失败: %1").arg(reason);
    }
}

}  // namespace tessomir
