// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one exception type: a failure with a text meant for the user.
#include <QString>
#include <stdexcept>

namespace tessomir {

// A failure with a user-readable text (the {error} of the log lines).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace tessomir
