// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small builders the dialog tests share, and the scripted boxes.
#include "core/json_fwd.h"
#include "core/records.h"
#include "support/scripted_boxes.h"

#include <QApplication>
#include <QWidget>
#include <deque>
#include <optional>
#include <vector>

namespace tessomir::test {

// In-memory rounds and client profiles are built here for the dialog tests, with each message
// taking the timestamp of its round, and a lookup over the application's top-level widgets finds
// the windows a test has opened.
inline Session round_with(int number, const QString& timestamp,
                          std::vector<std::pair<QString, QString>> lines = {}) {
    std::vector<SessionMessage> messages;
    for (auto& [speaker, content] : lines) {
        messages.emplace_back(speaker, content, nullptr, timestamp);
    }
    return Session(number, timestamp, std::move(messages), QStringLiteral("摘要"), Json::object());
}

// Rounds are numbered from 1, and the number fills one digit of both day and minute: round 2 is
// dated 2025-03-02T09:12 and says 你好 2. Counts above 9 would no longer give valid dates.
inline ClientProfile profile_named(const QString& name, int rounds = 0) {
    ClientProfile p;
    p.name = name;
    for (int i = 1; i <= rounds; ++i) {
        p.sessions.push_back(round_with(i, QStringLiteral("2025-03-0%1T09:1%1:00.000000").arg(i),
                                        {{QStringLiteral("咨询师"), QStringLiteral("你好 %1").arg(i)}}));
    }
    return p;
}

// Top-level widgets of a type that are visible now.
template <typename T>
std::vector<T*> visible_windows() {
    std::vector<T*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The cast gives null for widgets of other types. The returned pointers are borrowed, and
        // the widgets keep their owners.
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) out.push_back(t);
    }
    return out;
}

}  // namespace tessomir::test
