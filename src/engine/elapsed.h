// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The session timer label's text.
#include <QString>

namespace tessomir {

// Session timer text: "MM:SS" below one hour, then "H:MM:SS" with unpadded hours.
QString format_elapsed(long long seconds);

}  // namespace tessomir
