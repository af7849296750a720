// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/constants.h"

namespace tessomir {

int voice_for_word(const QString& gender_word) {
    // Anything outside the map speaks with the female voice.
    return gender_word == QStringLiteral("男") ? VoiceType::MALE : VoiceType::FEMALE;
}

int voice_for_client_gender(const QString& gender) {
    return voice_for_word(gender == QStringLiteral("女性") ? QStringLiteral("女") : QStringLiteral("男"));
}

}  // namespace tessomir
