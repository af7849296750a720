// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven lists a random client profile is drawn from, in their fixed order.
#include <QStringList>

namespace tessomir {

extern const QStringList FIRST_NAMES;                 // surnames
extern const QStringList MALE_NAMES;                  // given names
extern const QStringList FEMALE_NAMES;                // given names
extern const QStringList DEFAULT_PERSONALITY_TRAITS;
extern const QStringList DEFAULT_EMOTION_STATES;
extern const QStringList DEFAULT_SPEAKING_STYLES;
extern const QStringList DEFAULT_COMMON_ACTIONS;

}  // namespace tessomir
