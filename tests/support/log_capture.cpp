// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/log_capture.h"

namespace tessomir::test {
namespace {

// The capture currently installed, and the lock that guards switching it while workers log.
std::mutex g_install_mutex;
// Not owned: a capture enters itself here when constructed and puts its predecessor back when
// destroyed, so null means that none is installed.
LogCapture* g_active = nullptr;

}  // namespace

LogCapture::LogCapture(bool chain) : chain_(chain) {
    std::lock_guard lock(g_install_mutex);
    // Saved before being overwritten. Nested captures form a stack through this pointer and must
    // be destroyed in reverse order of creation.
    previous_capture_ = g_active;
    g_active = this;
    previous_handler_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_install_mutex);
    qInstallMessageHandler(previous_handler_);
    g_active = previous_capture_;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QtMessageHandler forward = nullptr;
    {
        // Held while the line is stored. The destructor takes the same mutex, so the capture
        // cannot go away in the middle of the push.
        std::lock_guard lock(g_install_mutex);
        LogCapture* self = g_active;
        if (self == nullptr) {
            return;
        }
        {
            std::lock_guard own(self->mutex_);
            self->lines_.push_back(
                {type, QString::fromUtf8(context.category ? context.category : ""), text});
        }
        if (self->chain_) {
            forward = self->previous_handler_;
        }
    }
    if (forward != nullptr) {
        forward(type, context, text);
    }
}

std::vector<LogLine> LogCapture::all() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so the caller can walk it while other threads go on
    // logging.
    return lines_;
}

QStringList LogCapture::lines(QtMsgType type) const {
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const auto& line : lines_) {
        if (line.type == type) {
            out << line.text;
        }
    }
    return out;
}

QStringList LogCapture::problems() const {
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const auto& line : lines_) {
        // The levels are named one by one because QtMsgType is not ordered by severity: QtInfoMsg
        // has a higher value than QtFatalMsg.
        if (line.type == QtWarningMsg || line.type == QtCriticalMsg || line.type == QtFatalMsg) {
            out << line.text;
        }
    }
    return out;
}

int LogCapture::count(QtMsgType type) const {
    // lines() takes the mutex itself; locking it here as well would deadlock.
    return static_cast<int>(lines(type).size());
}

bool LogCapture::contains(const QString& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_) {
        if (line.text.contains(text)) {
            return true;
        }
    }
    return false;
}

bool LogCapture::empty() const {
    std::lock_guard lock(mutex_);
    return lines_.empty();
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace tessomir::test
