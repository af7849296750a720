// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/constants.h"

#include <gtest/gtest.h>

namespace {

// Checks two voice lookups whose fallbacks are opposite: a word gives 4197 unless it is "男", while
// a client gender gives 4195 unless it is "女性". So "女" gives 4197 in one and 4195 in the other.
TEST(Voices, GenderWordsAndClientGenders) {
    const struct {
        const char* word;
        int voice;
    } words[] = {{"女", 4197}, {"男", 4195}, {"其他", 4197}, {"", 4197}};
    for (const auto& c : words) {
        EXPECT_EQ(tessomir::voice_for_word(QString::fromUtf8(c.word)), c.voice) << c.word;
    }
    const struct {
        const char* gender;
        int voice;
    } genders[] = {{"女性", 4197}, {"男性", 4195}, {"女", 4195}, {"非二元", 4195}, {"", 4195}};
    for (const auto& c : genders) {
        EXPECT_EQ(tessomir::voice_for_client_gender(QString::fromUtf8(c.gender)), c.voice) << c.gender;
    }
}

}  // namespace
