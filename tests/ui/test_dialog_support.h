#pragma once
// Scripted answers for the dialogs' modal boxes, plus small builders the dialog tests share.
#include "core/records.h"
#include "ui/dialogs/message_boxes.h"

#include <QApplication>
#include <QWidget>
#include <deque>
#include <optional>
#include <vector>

namespace tessomir::test {

struct BoxCall {
    QString kind;   // "ask", "info", "warning", "error", "open_file", "get_text"
    QString title;
    QString text;
};

class ScriptedBoxes final : public ui::MessageBoxes {
public:
    std::vector<BoxCall> calls;
    std::deque<bool> answers;                 // ask_yes_no; empty: No (a closed box)
    std::deque<QString> files;                // open_file; empty: cancelled
    std::deque<std::optional<QString>> texts; // get_text; empty: cancelled

    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({QStringLiteral("ask"), title, text});
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void info(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({QStringLiteral("info"), title, text});
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({QStringLiteral("warning"), title, text});
    }
    void error(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({QStringLiteral("error"), title, text});
    }
    QString open_file(QWidget*, const QString& title, const QString& filters) override {
        calls.push_back({QStringLiteral("open_file"), title, filters});
        if (files.empty()) return {};
        const QString f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<QString> get_text(QWidget*, const QString& title, const QString& prompt) override {
        calls.push_back({QStringLiteral("get_text"), title, prompt});
        if (texts.empty()) return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }

    // The one call made, or a failure naming what was made.
    bool only(const QString& kind, const QString& title, const QString& text) const {
        return calls.size() == 1 && calls[0].kind == kind && calls[0].title == title && calls[0].text == text;
    }
};

inline Session round_with(int number, const QString& timestamp,
                          std::vector<std::pair<QString, QString>> lines = {}) {
    std::vector<SessionMessage> messages;
    for (auto& [speaker, content] : lines) {
        messages.emplace_back(speaker, content, nullptr, timestamp);
    }
    return Session(number, timestamp, std::move(messages), QStringLiteral("摘要"), Json::object());
}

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
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) out.push_back(t);
    }
    return out;
}

}  // namespace tessomir::test
