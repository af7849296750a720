// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The random client profile of the client manager ("🎲 随机生成").
#include "core/records.h"

#include <functional>

namespace tessomir {

// A uniform draw of an integer in [low, high], both inclusive.
using RandomInt = std::function<int(int low, int high)>;
RandomInt default_random_int();   // the process-wide generator, no fixed seed

inline const QString RANDOM_NAME_SUFFIX = QStringLiteral("（随机）");

// Draws, in this order: gender, surname, given name of that gender, age 20..50, traits,
// emotion state, speaking style, common actions, then PHQ-9 5..20, GAD-7 5..18,
// PCL-5 10..40. Everything else keeps the profile defaults.
ClientProfile random_client(const RandomInt& draw);

}  // namespace tessomir
