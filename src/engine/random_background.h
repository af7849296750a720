// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The persona of an AI client when the trainee counsels without a profile.
#include "core/random_profile.h"

#include <QString>

namespace tessomir {

struct RandomBackground {
    QString gender;   // "男性" or "女性"
    int age = 30;     // 20..50
    QString problem;  // one of DEFAULT_CLIENT_PROBLEMS
    bool operator==(const RandomBackground&) const = default;
};

// Three independent uniform draws: gender, age 20..50, problem.
RandomBackground generate_random_client_background(const RandomInt& draw);

}  // namespace tessomir
