// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collects the program's log lines for a test: while a LogCapture lives, every Qt message
// (from any thread) is recorded as (level, category, text). Nested captures are fine: the
// innermost one records, and the previous handler comes back on destruction.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace tessomir::test {

struct LogLine {
    QtMsgType type;
    QString category;
    QString text;
};

class LogCapture {
public:
    // chain: also pass every message on to the handler that was installed before.
    explicit LogCapture(bool chain = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> all() const;
    // Texts of the lines of one level, in order.
    QStringList lines(QtMsgType type) const;
    // Texts of the warnings and errors (QtWarningMsg, QtCriticalMsg, QtFatalMsg).
    QStringList problems() const;
    int count(QtMsgType type) const;
    // True when some line's text contains the given text.
    bool contains(const QString& text) const;
    bool empty() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    bool chain_;
    QtMessageHandler previous_handler_ = nullptr;
    LogCapture* previous_capture_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace tessomir::test
