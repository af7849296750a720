// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The failure of a chat request as a trainee can read it: the common network and service
// failures described in Chinese, the original text kept in brackets for whoever diagnoses it.
#include <QString>

namespace tessomir {

// "连接超时，请检查网络（Timeout was reached (…)）" for a known failure; any other text is
// returned unchanged.
QString network_error_text(const QString& error);

}  // namespace tessomir
