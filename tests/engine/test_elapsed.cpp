// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/elapsed.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Checks format_elapsed on both sides of the hour: 3599 gives 59:59 and 3600 gives 1:00:00, while
// 43509 = 12 × 3600 + 5 × 60 + 9 gives 12:05:09.
TEST(FormatElapsed, MinutesBelowAnHourThenUnpaddedHours) {
    const struct {
        long long seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},        {9, "00:09"},           {61, "01:01"},         {3599, "59:59"},
        {3600, "1:00:00"},   {43509, "12:05:09"},    {36300, "10:05:00"},   {360000, "100:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_elapsed(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

}  // namespace
}  // namespace tessomir
