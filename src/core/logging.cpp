// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/logging.h"

#include <cstdio>

// The last argument is the lowest level enabled by default: debug and info messages of these
// categories are dropped before their text is built, unless Qt's logging rules turn them on.
Q_LOGGING_CATEGORY(lcStore, "tessomir.core.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcConfig, "tessomir.core.config", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHistory, "tessomir.core.history", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAi, "tessomir.services.ai", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSpeech, "tessomir.services.speech", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEngine, "tessomir.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcExport, "tessomir.export", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "tessomir.ui", QtWarningMsg)

namespace tessomir {
namespace {

// This check also stops debug and info messages sent without a category. After a fatal message, Qt
// ends the program once this handler returns.
void print_bare(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return;
    }
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

// Applies to the whole process; messages logged earlier go through the handler set before.
void install_log_handler() {
    qInstallMessageHandler(print_bare);
}

}  // namespace tessomir
