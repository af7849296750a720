// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/random_profile.h"

#include "core/json.h"
#include "core/persona_pools.h"

#include <QRandomGenerator>

namespace tessomir {
namespace {

// Builds a client profile from integer draws supplied by the caller, so a scripted RandomInt gives
// a repeatable result. pick turns one draw into a pool entry and needs a non-empty pool, as its
// range ends at size minus one.
const QString& pick(const QStringList& pool, const RandomInt& draw) {
    return pool.at(draw(0, static_cast<int>(pool.size()) - 1));
}

}  // namespace

RandomInt default_random_int() {
    // bounded leaves out its upper end, hence the + 1: draw(0, 1) must be able to give 1.
    return [](int low, int high) { return QRandomGenerator::global()->bounded(low, high + 1); };
}

ClientProfile random_client(const RandomInt& draw) {
    const bool male = draw(0, 1) == 0;
    const QString gender = male ? QStringLiteral("男性") : QStringLiteral("女性");
    // Separate statements fix the order of the draws; within one expression it would be
    // unspecified.
    const QString surname = pick(FIRST_NAMES, draw);
    const QString given = pick(male ? MALE_NAMES : FEMALE_NAMES, draw);

    ClientProfile fields;
    fields.name = surname + given + RANDOM_NAME_SUFFIX;
    fields.gender = gender;
    fields.age = draw(20, 50);
    fields.personality_traits = pick(DEFAULT_PERSONALITY_TRAITS, draw);
    fields.emotion_state = pick(DEFAULT_EMOTION_STATES, draw);
    fields.speaking_style = pick(DEFAULT_SPEAKING_STYLES, draw);
    fields.common_actions = pick(DEFAULT_COMMON_ACTIONS, draw);
    Json scores = Json::object();
    scores["PHQ-9"] = draw(5, 20);
    scores["GAD-7"] = draw(5, 18);
    scores["PCL-5"] = draw(10, 40);
    fields.scale_scores = std::move(scores);
    return ClientProfile::constructed(std::move(fields));
}

}  // namespace tessomir
