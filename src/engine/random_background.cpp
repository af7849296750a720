// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/random_background.h"

#include "core/constants.h"

namespace tessomir {

// Builds a random client persona from the caller's draw, whose bounds must both be inclusive: the
// problem index runs from 0 to size minus 1.
RandomBackground generate_random_client_background(const RandomInt& draw) {
    static const QString genders[] = {QStringLiteral("男性"), QStringLiteral("女性")};
    RandomBackground b;
    b.gender = genders[draw(0, 1)];
    b.age = draw(20, 50);
    b.problem = DEFAULT_CLIENT_PROBLEMS.at(draw(0, static_cast<int>(DEFAULT_CLIENT_PROBLEMS.size()) - 1));
    return b;
}

}  // namespace tessomir
