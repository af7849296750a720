// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scripted answers for the window's and the dialogs' modal boxes: every box is recorded as
// (kind, title, text) and questions, file choices and text inputs are answered in order.
#include "ui/dialogs/message_boxes.h"

#include <QString>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace tessomir::test {

struct BoxCall {
    QString kind;   // "question", "save_question", "info", "warning", "error", "open_file", "get_text"
    QString title;
    QString text;
};

class ScriptedBoxes final : public ui::MessageBoxes {
public:
    std::vector<BoxCall> calls;
    std::deque<bool> answers;                  // ask_yes_no; empty: No (a closed box)
    std::deque<SaveChoice> save_choices;       // ask_save_discard_cancel; empty: Cancel (Escape)
    std::deque<QString> files;                 // open_file; empty: cancelled
    std::deque<std::optional<QString>> texts;  // get_text; empty or nullopt: cancelled
    std::vector<QString> open_file_directories;  // where each open-file dialog started

    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({QStringLiteral("question"), title, text});
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    SaveChoice ask_save_discard_cancel(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({QStringLiteral("save_question"), title, text});
        if (save_choices.empty()) return SaveChoice::Cancel;
        const SaveChoice choice = save_choices.front();
        save_choices.pop_front();
        return choice;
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
    QString open_file(QWidget*, const QString& title, const QString& filters, const QString& directory) override {
        calls.push_back({QStringLiteral("open_file"), title, filters});
        open_file_directories.push_back(directory);
        if (files.empty()) return {};
        const QString file = files.front();
        files.pop_front();
        return file;
    }
    std::optional<QString> get_text(QWidget*, const QString& title, const QString& prompt) override {
        calls.push_back({QStringLiteral("get_text"), title, prompt});
        if (texts.empty()) return std::nullopt;
        // Taken apart rather than copied whole: GCC's -O2 flow analysis reports a copied
        // optional<QString> as maybe uninitialised.
        const bool entered = texts.front().has_value();
        const QString text = entered ? *texts.front() : QString();
        texts.pop_front();
        if (!entered) return std::nullopt;
        return text;
    }

    // Whether a box of this kind, title and text was shown.
    bool has(const QString& kind, const QString& title, const QString& text) const {
        return std::any_of(calls.begin(), calls.end(), [&](const BoxCall& c) {
            return c.kind == kind && c.title == title && c.text == text;
        });
    }
    // Whether it was the only box shown.
    bool only(const QString& kind, const QString& title, const QString& text) const {
        return calls.size() == 1 && has(kind, title, text);
    }
};

}  // namespace tessomir::test
