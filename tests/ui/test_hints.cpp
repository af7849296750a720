// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's hint: persistent or flashed with one pending clear timer; and the status
// text of both roles.
#include "support/manual_scheduler.h"
#include "ui/status_bar.h"

#include <QLabel>
#include <gtest/gtest.h>

using tessomir::test::ManualScheduler;
using namespace tessomir::ui;

// The flash would end 4000 ms after it began. Advancing to 11000 ms in total goes well past that,
// so a leftover clear timer would have emptied the persistent hint.
TEST(Hints, FlashReplacedByPersistentHintStaysForGood) {
    ManualScheduler clock;
    StatusBar bar(clock);
    bar.flash_hint(QStringLiteral("已保存"));
    clock.advance(1000);
    bar.set_hint(QStringLiteral("对方正在输入…"));
    clock.advance(10000);
    EXPECT_EQ(bar.hint_text(), QStringLiteral("对方正在输入…"));
    EXPECT_EQ(clock.pending_timers(), 0);
}

// Without a duration a flash lasts 4000 ms: at 3999 it is still shown, one more millisecond clears
// it. The earlier persistent hint does not come back.
TEST(Hints, PersistentHintReplacedByFlashEndsEmpty) {
    ManualScheduler clock;
    StatusBar bar(clock);
    bar.set_hint(QStringLiteral("对方正在输入…"));
    bar.flash_hint(QStringLiteral("导出成功"));
    clock.advance(3999);
    EXPECT_EQ(bar.hint_text(), QStringLiteral("导出成功"));
    clock.advance(1);
    EXPECT_EQ(bar.hint_text(), QString());
}

// The first flash is due at 4000 ms and the second at 3000 + 6000 = 9000. The check at 4500 lies
// between the two, and the last advance lands exactly on 9000.
TEST(Hints, SecondFlashKeepsItsOwnFullDuration) {
    ManualScheduler clock;
    StatusBar bar(clock);
    bar.flash_hint(QStringLiteral("第一条"), 4000);
    clock.advance(3000);
    bar.flash_hint(QStringLiteral("第二条"), 6000);
    clock.advance(1500);  // the first timer would have fired here
    EXPECT_EQ(bar.hint_text(), QStringLiteral("第二条"));
    clock.advance(4500);
    EXPECT_EQ(bar.hint_text(), QString());
    EXPECT_EQ(clock.pending_timers(), 0);
}

// The requested height of 100 must give way to HEIGHT. The size hint has to stay within 400 pixels
// although each text has 300 characters, since a wider hint could push a surrounding layout wider.
TEST(Hints, BarStaysTwentyEightPixelsWithLongTexts) {
    ManualScheduler clock;
    StatusBar bar(clock);
    bar.resize(400, 100);
    bar.set_status(QString(300, QChar(u'长')));
    bar.set_hint(QString(300, QChar(u'提')));
    bar.show();
    EXPECT_EQ(bar.height(), StatusBar::HEIGHT);
    EXPECT_LE(bar.sizeHint().width(), 400);
}

TEST(StatusText, BothRolesAndMissingClient) {
    // Declared outside the table because a row keeps a pointer to it.
    const QString name = QStringLiteral("李明");
    // A null `client` yields 未选择 in the 咨询师 row, while the 来访者 row has no client part at all.
    // `gender` shows up just for 来访者; the 咨询师 rows pass 女 and still expect 随机.
    struct Case {
        QString role;
        QString gender;
        const QString* client;
        QString expected;
    } cases[] = {
        {QStringLiteral("来访者"), QStringLiteral("男"), nullptr,
         QStringLiteral("来访者 | 认知行为 | 咨询师音色: 男")},
        {QStringLiteral("咨询师"), QStringLiteral("女"), &name,
         QStringLiteral("咨询师 | 来访者: 李明 | 认知行为 | 来访者音色: 随机")},
        {QStringLiteral("咨询师"), QStringLiteral("女"), nullptr,
         QStringLiteral("咨询师 | 来访者: 未选择 | 认知行为 | 来访者音色: 随机")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(status_text(c.role, QStringLiteral("认知行为"), c.gender, c.client), c.expected);
    }
}
