// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One logging category per module; the one message handler prints warnings and errors
// as their bare text on standard error. Debug and info output is off.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStore)      // tessomir.core.store
Q_DECLARE_LOGGING_CATEGORY(lcConfig)     // tessomir.core.config
Q_DECLARE_LOGGING_CATEGORY(lcHistory)    // tessomir.core.history
Q_DECLARE_LOGGING_CATEGORY(lcAi)         // tessomir.services.ai
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)     // tessomir.services.speech
Q_DECLARE_LOGGING_CATEGORY(lcEngine)     // tessomir.engine
Q_DECLARE_LOGGING_CATEGORY(lcExport)     // tessomir.export
Q_DECLARE_LOGGING_CATEGORY(lcUi)         // tessomir.ui

namespace tessomir {
// Installs the handler (main and the test mains) and switches debug/info off.
void install_log_handler();
}
