// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines both exports put under the title.
#include "export/export_texts.h"

#include <QDateTime>
#include <QString>

namespace tessomir {

struct HeadLines {
    QString info_line;   // "角色: {role} | 流派: {therapy}"
    QString time_line;   // "导出时间: {YYYY-MM-DD HH:MM:SS}"

    static HeadLines make(const QString& role, const QString& therapy, const QDateTime& now) {
        return {export_text::info_line(role, therapy), export_text::time_line(now)};
    }
};

}  // namespace tessomir
