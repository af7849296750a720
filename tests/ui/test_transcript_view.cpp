// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript as a user sees it: the cards' text and tags, accents and icons per role,
// analysis lines, appending, re-rendering with and without the kept position, icon events,
// clicks that leave the scroll alone, and an analysis result applied in place against a redraw.
#include "core/constants.h"
#include "core/json.h"
#include "ui/card_rules.h"
#include "ui/theme.h"
#include "ui/transcript_view.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

// These name the side that the "user" entries speak for. With CLIENT the counsellor's words are
// the "assistant" entries, with COUNSELOR they are the "user" entries, and the icon and the green
// accent move with them.
const QString CLIENT = Role::CLIENT;
const QString COUNSELOR = Role::COUNSELOR;
// Three characters that open each card's header line. Searching for the whole string, spaces
// included, is how the tests find a header in the plain text.
const QString BAR = QStringLiteral(" \u258C ");
// Four UTF-16 units, not three: two spaces, then a magnifier that takes a surrogate pair. Offsets
// into the icon count units, so the magnifier starts at +2 and the icon's tag range is four long.
const QString ICON = QStringLiteral("  \U0001F50D");

// The defaults make an unanalysed entry, since a null Json draws no analysis lines, with a stored
// time that appears on the card as 10:15. A card showing 21:07 therefore got its time from the
// fixture's clock instead.
ConversationMessage msg(const QString& role, const QString& content, Json analysis = Json(),
                        const QString& ts = QStringLiteral("2026-05-01T10:15:00.000000")) {
    return ConversationMessage{role, content, std::move(analysis), ts};
}

// A fresh conversation: the system prompt, then the welcome line.
QList<ConversationMessage> fresh() {
    // The first entry draws no card, but it still takes index 0. The welcome line is index 1, so
    // the first entry a test adds is index 2, and the icon tags count the same way.
    return {msg(QStringLiteral("system"), QStringLiteral("prompt")), msg(QStringLiteral("system_display"), QStringLiteral("欢迎"))};
}

// Coordinates are relative to the target, so positions taken from char_rect need the viewport
// here, not the view. sendEvent delivers synchronously: the handlers and the signals they emit
// have finished when this returns.
void send_mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // Qt reports the buttons held after the event: a press includes its own button, a release no
    // longer does. Moves sent through here therefore hold nothing and cannot extend a selection;
    // drag() builds its own move for that.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                                                   : Qt::MouseButtons();
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class TranscriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(600, 400);
        // A fixed clock gives a known time, 21:07, to cards that have no stored timestamp: those
        // drawn by append_card and entries whose timestamp is empty.
        view.set_clock([] { return QDateTime(QDate(2026, 5, 1), QTime(21, 7)); });
        // Line positions and scroll ranges depend on the laid-out width and height, so the view is
        // shown and its pending events handled before a test measures anything.
        view.show();
        QCoreApplication::processEvents();
    }

    // The text of every range of a tag.
    QStringList texts_of(const QString& tag) const {
        QStringList out;
        for (const TagRange& r : view.tag_ranges(tag)) out << view.text_range(r.start, r.end);
        return out;
    }

    // Reads the colour from the document rather than from pixels, so it does not depend on how the
    // platform draws the emoji.
    QColor icon_colour(int index) const {
        const int at = view.icon_position(index);
        QTextCursor cursor(view.document());
        // charFormat() describes the character before the cursor. With the cursor at +3 that is
        // unit +2, the first half of the magnifier; at +2 it would report the second space.
        cursor.setPosition(at + 3);  // inside the magnifier
        return cursor.charFormat().foreground().color();
    }

    TranscriptView view;
};

TEST_F(TranscriptTest, FreshConversationIsOneSystemCardWithTheClientAccentAndNoIcon) {
    view.refresh_display(fresh(), CLIENT, {}, false);
    // Counted out: 2 line ends, 3 for the bar, 7 for the time and its two spaces, 2 for the name,
    // 1 line end, 2 spaces, 2 for the text and 3 line ends make 22. The card_bg range checked
    // below is then 1 to 21, its end exclusive, leaving one line end outside the card on each
    // side.
    EXPECT_EQ(view.plain_text(), QStringLiteral("\n\n") + BAR + QStringLiteral("10:15  系统\n  欢迎\n\n\n"));
    EXPECT_EQ(texts_of(QStringLiteral("bar_k")), QStringList{BAR});
    EXPECT_EQ(texts_of(QStringLiteral("card_role_k")), QStringList{QStringLiteral("系统")});
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("bar_c")).isEmpty());
    for (const QString& tag : view.tag_names()) {
        // A tag may be known by name and still cover no text, so the check fails only for an icon
        // tag that has a range.
        EXPECT_FALSE(tag.startsWith(QStringLiteral("analysis_")) && !view.tag_ranges(tag).isEmpty());
    }
    // card_bg runs from the top pad line to just after the bottom pad line.
    EXPECT_EQ(view.tag_ranges(QStringLiteral("card_bg")), (QList<TagRange>{{1, view.end_position() - 1}}));
    // The order of the names matters as well as their presence: the background tag has to come
    // first.
    EXPECT_EQ(view.tag_names().first(), QStringLiteral("card_bg"));
}

TEST_F(TranscriptTest, AccentsAndIconsFollowTheRoleInBothRoles) {
    struct Case {
        QString role;
        QString counsellor_content;  // the entry that must get the green accent and the icon
        int icon_index;
    };
    // The same two entry slots are tried from both sides. As CLIENT the model answers as
    // counsellor, so the icon belongs to entry 3; as COUNSELOR the user's own entry 2 carries it.
    for (const Case& c : {Case{CLIENT, QStringLiteral("咨询师说"), 3}, Case{COUNSELOR, QStringLiteral("我是咨询师"), 2}}) {
        auto messages = fresh();
        if (c.role == CLIENT) {
            messages << msg(QStringLiteral("user"), QStringLiteral("我是来访者")) << msg(QStringLiteral("assistant"), QStringLiteral("咨询师说"));
        } else {
            messages << msg(QStringLiteral("user"), QStringLiteral("我是咨询师")) << msg(QStringLiteral("assistant"), QStringLiteral("来访者说"));
        }
        view.refresh_display(messages, c.role, {}, false);
        EXPECT_EQ(texts_of(QStringLiteral("card_role_c")), QStringList{QStringLiteral("咨询师")}) << c.role.toStdString();
        // The system card shares the client's tag, which is why two names are expected here and
        // one for the counsellor.
        EXPECT_EQ(texts_of(QStringLiteral("card_role_k")), (QStringList{QStringLiteral("系统"), QStringLiteral("来访者")}));
        const QStringList icon = texts_of(cards::icon_tag(c.icon_index));
        // Asserted rather than expected, because the position lookup below means nothing if the
        // icon was not drawn exactly once.
        ASSERT_EQ(icon, QStringList{ICON}) << c.role.toStdString();
        // The icon shares the body's line, right after the counsellor's words.
        const int at = view.icon_position(c.icon_index);
        EXPECT_EQ(view.text_range(at - c.counsellor_content.size(), at), c.counsellor_content);
        // The other of the two added entries: 3 when the icon is on 2, and 2 when it is on 3.
        const int client_entry = c.icon_index == 2 ? 3 : 2;
        EXPECT_TRUE(view.tag_ranges(cards::icon_tag(client_entry)).isEmpty());
    }
}

TEST_F(TranscriptTest, AnalysisLinesAndGreyIconAfterARedraw) {
    auto messages = fresh();
    // The goal is present but empty, which must count as absent: no goal line appears, while the
    // technique alone gets its line and turns the icon to the analysed colour.
    messages << msg(QStringLiteral("user"), QStringLiteral("我最近很焦虑"))
             << msg(QStringLiteral("assistant"), QStringLiteral("能多说说吗"), Json{{"technique", "开放式提问"}, {"goal", ""},
                                                     {"suggestion", "继续"}});
    view.refresh_display(messages, CLIENT, {}, false);
    EXPECT_EQ(texts_of(QStringLiteral("tech")), QStringList{QStringLiteral("【技术】开放式提问\n")});
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("goal")).isEmpty());
    EXPECT_EQ(icon_colour(3), QColor(cards::ICON_ANALYSED));
    // The analysis line sits inside the card, between the icon line and the bottom pad.
    const int tech = view.tag_ranges(QStringLiteral("tech")).first().start;
    // Steps back over one line end, the four units of the icon and one character of the body: 1 +
    // 4 + 1 = 2 + ICON.size(). This proves nothing stands between the icon's line and the first
    // analysis line.
    EXPECT_EQ(view.text_range(tech - 2 - ICON.size(), tech), QStringLiteral("吗") + ICON + QStringLiteral("\n"));
    EXPECT_TRUE(view.tags_at(tech).contains(QStringLiteral("card_bg")));
}

TEST_F(TranscriptTest, CardsAreWhiteBlocksWithTheAnalysisBandAcrossTheLine) {
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, QColor(Theme::COLOR_BG));  // as the window styles it
    view.setPalette(palette);
    auto messages = fresh();
    // A body of one character leaves the rest of its line empty, so a pixel near the right edge
    // tests the painted block and not the text.
    messages << msg(QStringLiteral("assistant"), QStringLiteral("短"), Json{{"technique", "共情"}});
    view.refresh_display(messages, CLIENT, {}, false);
    // Scrolls that are still queued would move the lines between the grab and the char_rect calls,
    // and the sampled heights would then miss their lines.
    view.flush_pending_scrolls();
    // grab() renders the viewport afresh into an image, so the result does not depend on what is
    // on the screen. Its coordinates match those of char_rect, which are relative to the viewport
    // too.
    const QImage image = view.viewport()->grab().toImage();
    const int right = view.viewport()->width();
    auto pixel = [&](int x, int y) { return QColor(image.pixel(x, y)); };

    const int tech_y = view.char_rect(view.tag_ranges(QStringLiteral("tech")).first().start).center().y();
    EXPECT_EQ(pixel(right - 20, tech_y), QColor("#FDF6E3"));  // past the text
    EXPECT_EQ(pixel(12, tech_y), QColor("#FFFFFF"));   // the card's own margin
    EXPECT_EQ(pixel(1, tech_y), QColor("#F3F4F6"));   // outside the card
    EXPECT_EQ(pixel(right - 2, tech_y), QColor("#F3F4F6"));

    const int body_y = view.char_rect(view.plain_text().indexOf(QStringLiteral("短"))).center().y();
    EXPECT_EQ(pixel(right - 20, body_y), QColor("#FFFFFF"));
    // The last gap is taken because the redraw ended at the bottom, where that line is inside the
    // viewport and can be sampled.
    const int gap_y = view.char_rect(view.tag_ranges(QStringLiteral("card_gap")).last().start).center().y();
    EXPECT_EQ(pixel(right / 2, gap_y), QColor("#F3F4F6"));
}

TEST_F(TranscriptTest, IconColourAtDrawingFollowsAnalysedAndInFlight) {
    auto messages = fresh();
    // As COUNSELOR all four "user" entries carry an icon, at indexes 2 to 5. They cover no
    // analysis, a suggestion alone, a request in flight, and an analysis whose field is empty.
    messages << msg(QStringLiteral("user"), QStringLiteral("a"))
             << msg(QStringLiteral("user"), QStringLiteral("b"), Json{{"suggestion", "only"}})
             << msg(QStringLiteral("user"), QStringLiteral("c"))
             << msg(QStringLiteral("user"), QStringLiteral("d"), Json{{"technique", ""}});
    // The set holds the indexes of entries whose analysis is still running. Entry 4 has no result
    // of its own, so its colour can come from this set alone.
    view.refresh_display(messages, COUNSELOR, {4}, false);
    EXPECT_EQ(icon_colour(2), QColor(cards::ICON_NOT_ANALYSED));
    EXPECT_EQ(icon_colour(3), QColor(cards::ICON_ANALYSED));  // a suggestion alone
    EXPECT_EQ(icon_colour(4), QColor(cards::ICON_ANALYSED));  // in flight
    EXPECT_EQ(icon_colour(5), QColor(cards::ICON_NOT_ANALYSED));
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("tech")).isEmpty());
}

TEST_F(TranscriptTest, AppendDrawsOnlyTheNewCardWithTheCurrentTime) {
    // Comparing against the text from before the append shows that earlier cards are left alone,
    // since any rewrite of them would break the common prefix.
    auto messages = fresh();
    view.refresh_display(messages, COUNSELOR, {}, false);
    const QString before = view.plain_text();
    // An empty JSON string stands for "no analysis" just as null does. The last argument says
    // whether an analysis is in flight, and the second append sets it to get the analysed colour
    // without a result.
    view.append_card(COUNSELOR, QStringLiteral("user"), QStringLiteral("你好"), Json(""), 2, false);
    const QString after = view.plain_text();
    ASSERT_TRUE(after.startsWith(before));
    EXPECT_EQ(after.mid(before.size()),
              QStringLiteral("\n\n") + BAR + QStringLiteral("21:07  咨询师\n  你好") + ICON + QStringLiteral("\n\n\n"));
    EXPECT_EQ(icon_colour(2), QColor(cards::ICON_NOT_ANALYSED));
    view.append_card(COUNSELOR, QStringLiteral("user"), QStringLiteral("再来"), Json(""), 3, true);
    EXPECT_EQ(icon_colour(3), QColor(cards::ICON_ANALYSED));
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST_F(TranscriptTest, StoredTimesAreShownOnRedraw) {
    auto messages = fresh();
    // Three forms of stored time: a full ISO date and time gives 10:15, a bare time loses its
    // seconds and gives 13:45, and an empty one falls back to the clock's 21:07.
    messages << msg(QStringLiteral("user"), QStringLiteral("a"), Json(), QStringLiteral("13:45:59"))
             << msg(QStringLiteral("assistant"), QStringLiteral("b"), Json(), QStringLiteral(""));
    view.refresh_display(messages, CLIENT, {}, false);
    EXPECT_EQ(texts_of(QStringLiteral("card_time")),
              (QStringList{QStringLiteral("10:15  "), QStringLiteral("13:45  "), QStringLiteral("21:07  ")}));
}

TEST_F(TranscriptTest, MultiLineBodyIndentsEveryLineAndTheIconFollowsTheLast) {
    auto messages = fresh();
    messages << msg(QStringLiteral("user"), QStringLiteral("第一行\n第二行\n第三行"));
    view.refresh_display(messages, COUNSELOR, {}, false);
    // The two leading spaces stand before the first line only. Later lines get their indent from
    // the block format, so copying or searching the text finds no added spaces in them.
    EXPECT_TRUE(view.plain_text().contains(QStringLiteral("\n  第一行\n第二行\n第三行") + ICON + QStringLiteral("\n")));
    const int body = view.plain_text().indexOf(QStringLiteral("  第一行"));
    // Each line end in the body starts a new text block, so the margins have to be set on all
    // three blocks; the loop walks them in order from the one holding the first line.
    QTextBlock block = view.document()->findBlock(body);
    for (int line = 0; line < 3; ++line, block = block.next()) {
        EXPECT_EQ(block.blockFormat().leftMargin(), 20) << line;
        EXPECT_EQ(block.blockFormat().textIndent(), 0) << line;
        EXPECT_EQ(block.blockFormat().rightMargin(), 10) << line;
    }
    // The header line keeps the card's own 4 px.
    const int header = view.plain_text().lastIndexOf(BAR);
    EXPECT_EQ(view.document()->findBlock(header).blockFormat().leftMargin(), 4);
}

TEST_F(TranscriptTest, FontSizeReachesEveryCardOnTheNextRedraw) {
    auto messages = fresh();
    messages << msg(QStringLiteral("assistant"), QStringLiteral("b"), Json{{"technique", "t"}});
    view.refresh_display(messages, CLIENT, {}, false);
    view.set_font_size(24);
    // The redraw is needed: the size is read from formats stored with the characters, and those
    // are written when a card is drawn.
    view.refresh_display(messages, CLIENT, {}, true);
    auto size_at = [&](const QString& tag) {
        QTextCursor cursor(view.document());
        // The format belongs to the character before the cursor, so start + 1 reads the first
        // character of the range. At start itself it would be the format of whatever precedes the
        // range.
        cursor.setPosition(view.tag_ranges(tag).first().start + 1);
        return cursor.charFormat().property(QTextFormat::FontPixelSize).toInt();
    };
    EXPECT_EQ(size_at(QStringLiteral("card_body")), 24);
    EXPECT_EQ(size_at(QStringLiteral("tech")), 23);
    EXPECT_EQ(size_at(QStringLiteral("card_time")), 12);
    EXPECT_EQ(view.font().pixelSize(), 24);
}

// Adds enough cards to overflow the 400 px view. Exchange i puts the client's line at entry 2i + 2
// and the counsellor's at 2i + 3, so the line numbered 20 is entry 42 and there are 82 entries in
// all.
class LongTranscriptTest : public TranscriptTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since it sizes and shows the view; the messages are only
        // prepared here and each test draws them itself.
        TranscriptTest::SetUp();
        messages = fresh();
        for (int i = 0; i < 40; ++i) {
            messages << msg(QStringLiteral("user"), QStringLiteral("来访者第%1句").arg(i))
                     << msg(QStringLiteral("assistant"), QStringLiteral("咨询师第%1句").arg(i));
        }
    }
    QList<ConversationMessage> messages;
};

TEST_F(LongTranscriptTest, RedrawWithoutKeepingEndsWithTheLastCardInView) {
    view.refresh_display(messages, CLIENT, {}, false);
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // A redraw scrolls at once and also queues a scroll for later. Moving to the top in between
    // separates the two: only the queued one can bring the view back to the end.
    bar->setValue(0);
    view.flush_pending_scrolls();  // the idle-time scroll lands at the end too
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LongTranscriptTest, RedrawKeepingThePositionShowsTheSameTopLine) {
    view.refresh_display(messages, CLIENT, {}, false);
    view.flush_pending_scrolls();
    // Takes a document position and puts its line at the top of the viewport. The body of entry 42
    // is used, so entry 40, changed next, lies above the view.
    view.scroll_to_top_of(view.plain_text().indexOf(QStringLiteral("来访者第20句")));
    const auto before = view.line_column(view.top_left_position());

    messages[40].analysis = Json{{"technique", "共情"}};  // a line added above the top
    view.refresh_display(messages, CLIENT, {}, true);
    view.flush_pending_scrolls();
    const auto after = view.line_column(view.top_left_position());
    // The line number is what is kept, not the text: with a line added above, the same number now
    // holds text that stood one line higher.
    EXPECT_EQ(after.line, before.line);
    EXPECT_TRUE(view.plain_text().contains(QStringLiteral("【技术】共情")));
}

TEST_F(LongTranscriptTest, RepeatedRedrawsDoNotCreepFromAnyScrollPosition) {
    view.refresh_display(messages, CLIENT, {}, false);
    view.flush_pending_scrolls();
    // Apart from 0, these values need not fall on a line boundary. Restoring from a line cut by
    // the top edge could slip by one line each time, and four redraws in a row make such a slip
    // add up.
    for (int value : {0, 333, 1001, 2000}) {
        view.verticalScrollBar()->setValue(value);
        // Measured once, before the rounds, so that each redraw is compared with the starting line
        // and not with the result of the previous one.
        const int line = view.line_column(view.top_left_position()).line;
        for (int round = 0; round < 4; ++round) {
            view.refresh_display(messages, CLIENT, {}, true);
            view.flush_pending_scrolls();
            EXPECT_EQ(view.line_column(view.top_left_position()).line, line)
                << "from " << value << ", redraw " << round;
        }
    }
}

TEST_F(LongTranscriptTest, CardsAppendedWhileScrolledShowWhatAFullPaintShows) {
    // Styled as the window styles it; the view paints its own background, so the pixels a
    // scroll moves and the strip it paints must add up to the whole picture.
    view.setStyleSheet(QStringLiteral("QTextEdit { background: #F3F4F6; border: none; }"));
    view.refresh_display(messages, CLIENT, {}, false);
    view.flush_pending_scrolls();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        // The cards are not added to messages, so the index is worked out by hand: 82, 83 and 84
        // continue the numbering of the drawn entries.
        view.append_card(CLIENT, QStringLiteral("assistant"), QStringLiteral("又一句回答%1").arg(i), Json(""),
                         int(messages.size()) + i, false);
        // Lets each scroll and its partial repaint reach the window before the next card arrives.
        // Handled together they could merge into one full repaint, and the test would no longer
        // exercise moved pixels.
        QApplication::processEvents();
    }
    // grabWindow counts from the window's corner while grab() on the viewport counts from the
    // viewport's, so the viewport's rectangle is first mapped into the view.
    const QRect area(view.viewport()->mapTo(&view, QPoint(0, 0)), view.viewport()->size());
    const QImage shown = view.screen()
                             ->grabWindow(view.winId(), area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // The second picture is painted from scratch. Both are converted to the same format, as the
    // two sources may differ in depth or alpha and equality would then fail on identical colours.
    const QImage painted = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), painted.size());
    EXPECT_TRUE(shown == painted);
    EXPECT_EQ(QColor(painted.pixel(1, painted.height() / 2)), QColor("#F3F4F6"))
        << "outside the cards the view's own grey";
}

TEST_F(LongTranscriptTest, RevealingAnAnalysisShowsTheIconAndTheLinesBelowIt) {
    messages[5].analysis = Json{{"technique", "共情"}, {"goal", "澄清"}};
    view.refresh_display(messages, CLIENT, {}, false);
    view.flush_pending_scrolls();
    // Entry 5 is near the start, so moving to the end first puts its icon out of view and the
    // reveal has a real distance to scroll.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.refresh_display(messages, CLIENT, {}, true);
    view.scroll_to_icon_and_below(5, 6);
    view.flush_pending_scrolls();
    const int icon = view.icon_position(5);
    const QRect icon_box = view.char_rect(icon);
    // The reveal has to satisfy both ends: the icon's line and the line six below it must fit the
    // viewport together. char_rect gives viewport coordinates, so 0 and the height are the limits.
    const QRect below = view.char_rect(view.position_lines_below(icon, 6));
    const int height = view.viewport()->height();
    EXPECT_GE(icon_box.top(), 0);
    EXPECT_LE(icon_box.bottom(), height);
    EXPECT_LE(below.bottom(), height);
    EXPECT_GE(below.top(), 0);
    view.scroll_to_icon_and_below(999, 6);  // no such icon: nothing happens
    const int value = view.verticalScrollBar()->value();
    view.flush_pending_scrolls();
    EXPECT_EQ(view.verticalScrollBar()->value(), value);
}

// What the main window does on a press in a read-only view: the old selection goes first, so
// the press starts a new one even inside it.
class ClearSelectionOnPress : public QObject {
public:
    explicit ClearSelectionOnPress(QTextEdit* view) : view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            QTextCursor cursor = view_->textCursor();
            cursor.clearSelection();
            view_->setTextCursor(cursor);
        }
        // Returning false passes the press on, so the view still handles it, now with no old
        // selection that the press could be taken to start dragging.
        return false;
    }
private:
    // Not owned. The filter must not outlive the view; in the test it is a local object and the
    // view a fixture member, so the filter goes first.
    QTextEdit* view_;
};

// A point just inside a character's left edge: the pointer stands before that character.
QPoint before_char(const QRect& box) { return QPoint(box.left() + 1, box.center().y()); }

void drag(QWidget* target, QPoint from, QPoint to) {
    send_mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A move names no button of its own but reports the left one as held, and that is what makes
    // the view extend the selection from the press to this point.
    QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    send_mouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

TEST_F(LongTranscriptTest, AClickNeverScrollsAndTheNextDragSelectsTheTextUnderThePointer) {
    view.refresh_display(messages, CLIENT, {}, false);
    view.flush_pending_scrolls();
    ClearSelectionOnPress filter(&view);
    view.viewport()->installEventFilter(&filter);
    QScrollBar* bar = view.verticalScrollBar();

    // A quote taken near the top leaves its selection there; the reader scrolls on.
    const int quoted = view.plain_text().indexOf(QStringLiteral("来访者第1句"));
    bar->setValue(0);
    drag(view.viewport(), before_char(view.char_rect(quoted)), before_char(view.char_rect(quoted + 5)));
    EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("来访者第1"));
    // At each position the cursor still stands elsewhere, at the quote or at the previous round's
    // selection. The filter's setTextCursor and the click itself must not bring the view back to
    // it.
    for (int percent : {40, 75, 100}) {
        bar->setValue(bar->maximum() * percent / 100);
        const int value = bar->value();
        // A click on the middle line, then one on the line cut by the bottom edge.
        for (QPoint at : {QPoint(120, view.viewport()->height() / 2),
                          QPoint(120, view.viewport()->height() - 2)}) {
            send_mouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
            send_mouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
            EXPECT_EQ(bar->value(), value) << percent << "%, click at y " << at.y();
        }
        // Starts the search 60 px down so the line found is clear of the top edge. Card headers do
        // not match, because there the name is followed by a line end and not by 第.
        const int line = view.plain_text().indexOf(QStringLiteral("咨询师第"), view.position_at({0, 60}));
        ASSERT_GE(line, 0);
        const QRect first = view.char_rect(line);
        // The drag needs coordinates inside the viewport, so the test stops here if the line found
        // is cut off or out of view.
        ASSERT_GE(first.top(), 0);
        ASSERT_LT(first.bottom(), view.viewport()->height());
        drag(view.viewport(), before_char(first), before_char(view.char_rect(line + 4)));
        EXPECT_EQ(bar->value(), value);
        EXPECT_EQ(view.textCursor().selectedText(), view.text_range(line, line + 4)) << percent << "%";
    }
    // Placing the cursor from code leaves the view where it is too.
    QTextCursor top(view.document());
    // The loop ended at 100 percent, so position 1 is far above the view, the case where making
    // the cursor visible would scroll the most.
    top.setPosition(1);
    const int value = bar->value();
    view.setTextCursor(top);
    EXPECT_EQ(bar->value(), value);
}

TEST_F(TranscriptTest, IconPointerEventsNameTheIcon) {
    auto messages = fresh();
    messages << msg(QStringLiteral("user"), QStringLiteral("问题")) << msg(QStringLiteral("assistant"), QStringLiteral("回答"));
    view.refresh_display(messages, CLIENT, {}, false);
    view.flush_pending_scrolls();
    QStringList entered, left;
    QList<int> clicked;
    QObject::connect(&view, &TranscriptView::analysis_icon_entered,
                     [&](const QString& t) { entered << t; });
    QObject::connect(&view, &TranscriptView::analysis_icon_left,
                     [&](const QString& t) { left << t; });
    QObject::connect(&view, &TranscriptView::analysis_icon_clicked, [&](int n) { clicked << n; });

    // The offset of 2 skips the two spaces, so the pointer lands on the magnifier itself.
    const QPoint icon = view.char_rect(view.icon_position(3) + 2).center();
    const QPoint body = view.char_rect(view.plain_text().indexOf(QStringLiteral("回答"))).center();
    // Starts the pointer off the icon, so that the next move is a real crossing. Entering and
    // leaving are reported with the tag name and a click with the entry's index, once each, even
    // though two events follow on the icon itself.
    send_mouse(view.viewport(), QEvent::MouseMove, body, Qt::NoButton);
    send_mouse(view.viewport(), QEvent::MouseMove, icon, Qt::NoButton);
    send_mouse(view.viewport(), QEvent::MouseButtonPress, icon, Qt::LeftButton);
    send_mouse(view.viewport(), QEvent::MouseButtonRelease, icon, Qt::LeftButton);
    send_mouse(view.viewport(), QEvent::MouseMove, body, Qt::NoButton);
    EXPECT_EQ(entered, QStringList{QStringLiteral("analysis_3")});
    EXPECT_EQ(clicked, QList<int>{3});
    EXPECT_EQ(left, QStringList{QStringLiteral("analysis_3")});

    send_mouse(view.viewport(), QEvent::MouseButtonPress, body, Qt::LeftButton);
    send_mouse(view.viewport(), QEvent::MouseButtonRelease, body, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 1);
}

TEST_F(TranscriptTest, LoadingMarkerStandsRightAfterTheIconUntilTheNextRedraw) {
    auto messages = fresh();
    messages << msg(QStringLiteral("user"), QStringLiteral("第一")) << msg(QStringLiteral("user"), QStringLiteral("第二"));
    view.refresh_display(messages, COUNSELOR, {}, false);
    view.set_icon_color(QStringLiteral("analysis_2"), cards::ICON_ANALYSED);
    ASSERT_TRUE(view.insert_loading_marker(QStringLiteral("analysis_2")));
    // Read after the insertion: the icon's own range must still end where the marker begins,
    // otherwise the marker would react to the pointer as part of the icon.
    const int icon_end = view.tag_ranges(QStringLiteral("analysis_2")).first().end;
    const QString marker = QStringLiteral(" \u23F3分析中...");
    EXPECT_EQ(view.text_range(icon_end, icon_end + marker.size()), marker);
    EXPECT_EQ(view.tag_ranges(QStringLiteral("loading")),
              (QList<TagRange>{{icon_end, icon_end + int(marker.size())}}));
    // The inserted text carries its own tag and nothing inherited from its surroundings, not even
    // the card background.
    EXPECT_EQ(view.tags_at(icon_end + 2), QStringList{QStringLiteral("loading")});
    EXPECT_EQ(icon_colour(2), QColor(cards::ICON_ANALYSED));
    // Later cards and their tags moved along with the insertion.
    EXPECT_EQ(view.text_range(view.icon_position(3) - 2, view.icon_position(3)), QStringLiteral("第二"));

    EXPECT_FALSE(view.insert_loading_marker(QStringLiteral("analysis_9")));
    // A redraw builds the text from the messages, which know nothing of the marker, so it
    // disappears without a separate removal.
    view.refresh_display(messages, COUNSELOR, {}, true);
    EXPECT_FALSE(view.plain_text().contains(marker));
}

// ---- an analysis result applied in place, against a full redraw ----

// Everything a redraw decides, line by line: text, line style, and the format of every
// character, line ends included (a line's character format is that of the line end before it).
std::string first_difference(const QTextDocument& a, const QTextDocument& b) {
    // The loop below advances both documents but tests only the first for its end, so it relies on
    // this check that they have equally many lines.
    if (a.blockCount() != b.blockCount()) {
        return "line count " + std::to_string(a.blockCount()) + " vs " + std::to_string(b.blockCount());
    }
    // Formats are compared per character because two documents may cut equal text into different
    // fragments, depending on how it was inserted. Lengths 2 and 3 must equal a single fragment of
    // 5 in the same format.
    auto char_formats = [](const QTextBlock& block) {
        QList<QTextCharFormat> out;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (int k = 0; k < it.fragment().length(); ++k) out << it.fragment().charFormat();
        }
        return out;
    };
    for (QTextBlock x = a.begin(), y = b.begin(); x.isValid(); x = x.next(), y = y.next()) {
        const std::string where = "line " + std::to_string(x.blockNumber()) + " \"" +
                                  x.text().toStdString() + "\": ";
        if (x.text() != y.text()) return where + "text differs from \"" + y.text().toStdString() + "\"";
        if (x.blockFormat() != y.blockFormat()) return where + "line style differs";
        if (x.charFormat() != y.charFormat()) return where + "format of the line end before it differs";
        if (char_formats(x) != char_formats(y)) return where + "character formats differ";
    }
    return {};
}

// The name becomes part of the test's name, so it has to be unique in the suite and made of
// letters and digits.
struct InPlaceCase {
    const char* name;
    QString role;
    // Which of the long conversation's entries get a result, in order, and the result each.
    std::vector<std::pair<int, Json>> results;
    int scroll_percent;          // where the reader is when the results come in
    bool clicked = false;        // the first entry was clicked: grey icon and loading marker
};

// GoogleTest finds this by the type's namespace and prints the case by name in failure messages
// instead of dumping its bytes.
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

const Json kClientResult = {{"technique", "共情"}, {"goal", "建立信任"}, {"suggestion", "继续"}};
// The weakness contains a line break, so one field spreads over two text blocks, and both have to
// match what a redraw gives them.
const Json kCounselorResult = {{"technique", "开放式提问"}, {"highlight", "语气温和"},
                               {"weakness", "略显急促\n可以慢一点"}, {"suggestion", "继续"}};
// What a failed chat request leaves: every field empty but the suggestion.
const Json kFailedRequest = {{"technique", ""}, {"goal", ""}, {"highlight", ""}, {"weakness", ""},
                             {"suggestion", "分析请求失败: timeout"}, {"raw", ""}};

class InPlaceAnalysis : public testing::TestWithParam<InPlaceCase> {
protected:
    void SetUp() override {
        // Both views get the same size, because scroll values can only be compared when lines wrap
        // at the same width. Neither needs a fixed clock, as the messages all carry the default
        // timestamp.
        for (TranscriptView* v : {&in_place, &redrawn}) {
            v->resize(600, 400);
            v->show();
        }
        QCoreApplication::processEvents();
        // The system prompt and the welcome line, then 30 exchanges: entry 2k+2 is the
        // client's, 2k+3 the counsellor's in the client role (the other way round in the
        // counsellor role); some counsellor entries already analysed.
        messages = fresh();
        for (int k = 0; k < 30; ++k) {
            messages << msg(QStringLiteral("user"), QStringLiteral("第%1句：最近总是睡不好，白天也提不起精神。").arg(k))
                     << msg(QStringLiteral("assistant"), QStringLiteral("第%1句回答：能多说说那些夜晚吗？").arg(k),
                            k % 7 == 3 ? kClientResult : Json(""));
        }
    }

    TranscriptView in_place;
    TranscriptView redrawn;
    QList<ConversationMessage> messages;
};

// Brings two views to the same state, then applies each result in place in one and by a full
// redraw in the other. A redraw is the reference: text, formats, tags and scroll position must
// come out the same.
TEST_P(InPlaceAnalysis, LooksExactlyLikeAFullRedraw) {
    const InPlaceCase& c = GetParam();
    QSet<int> analyzing;
    // Both views start with these entries in flight, so their icons are drawn in the analysed
    // colour before any result arrives.
    for (const auto& [index, result] : c.results) analyzing.insert(index);
    for (TranscriptView* v : {&in_place, &redrawn}) {
        v->refresh_display(messages, c.role, analyzing, false);
        v->flush_pending_scrolls();
        QScrollBar* bar = v->verticalScrollBar();
        bar->setValue(bar->maximum() * c.scroll_percent / 100);
        if (c.clicked) {
            const QString icon = cards::icon_tag(c.results.front().first);
            v->set_icon_color(icon, cards::ICON_ANALYSED);
            ASSERT_TRUE(v->insert_loading_marker(icon));
        }
    }
    ASSERT_EQ(in_place.verticalScrollBar()->value(), redrawn.verticalScrollBar()->value());

    for (const auto& [index, result] : c.results) {
        messages[index].analysis = result;
        // Removed before the redraw so that both views see the entry as finished. With two
        // results, the later entry stays in the set during the first round and keeps its in-flight
        // colour.
        analyzing.remove(index);
        // The message must already hold its result here, because the lines are drawn from the
        // message passed in.
        ASSERT_TRUE(in_place.apply_analysis_in_place(index, messages[index], c.role,
                                                     analyzing.contains(index)));
        redrawn.refresh_display(messages, c.role, analyzing, true);
    }
    in_place.flush_pending_scrolls();
    redrawn.flush_pending_scrolls();

    EXPECT_EQ(in_place.plain_text(), redrawn.plain_text());
    EXPECT_EQ(first_difference(*in_place.document(), *redrawn.document()), "");
    ASSERT_EQ(in_place.tag_names(), redrawn.tag_names());
    for (const QString& tag : redrawn.tag_names()) {
        // Equal ranges for each tag also show that the tags of later cards were shifted by exactly
        // the length of the added or removed lines.
        EXPECT_EQ(in_place.tag_ranges(tag), redrawn.tag_ranges(tag)) << tag.toStdString();
        EXPECT_EQ(in_place.tag_style(tag), redrawn.tag_style(tag)) << tag.toStdString();
    }
    EXPECT_EQ(in_place.verticalScrollBar()->value(), redrawn.verticalScrollBar()->value());
    EXPECT_EQ(in_place.line_column(in_place.top_left_position()).line,
              redrawn.line_column(redrawn.top_left_position()).line);

    // The reveal that follows a result lands in the same place too.
    const int last = c.results.back().first;
    // The icon and the lines below it are looked up in each view's own state, so a stale position
    // left by the in-place change would show as a different scroll value.
    for (TranscriptView* v : {&in_place, &redrawn}) {
        v->scroll_to_icon_and_below(last, 6);
        v->flush_pending_scrolls();
    }
    EXPECT_EQ(in_place.verticalScrollBar()->value(), redrawn.verticalScrollBar()->value());
}

// With 30 exchanges the entries run to 2 * 29 + 3 = 61, the last counsellor card. Entry 5 is far
// above a view at 80 percent and entry 57 far below one at 10. The last case gives entry 35 a
// second result with a technique alone, so the first one's goal line has to go.
INSTANTIATE_TEST_SUITE_P(
    Results, InPlaceAnalysis,
    testing::Values(
        InPlaceCase{"FirstCard", CLIENT, {{3, kClientResult}}, 0},
        InPlaceCase{"LastCard", CLIENT, {{61, kClientResult}}, 100},
        InPlaceCase{"MiddleCard", CLIENT, {{31, kClientResult}}, 50},
        InPlaceCase{"CardAboveTheView", CLIENT, {{5, kClientResult}}, 80},
        InPlaceCase{"CardBelowTheView", CLIENT, {{57, kClientResult}}, 10},
        InPlaceCase{"CounselorRoleLinesWithALineBreak", COUNSELOR, {{30, kCounselorResult}}, 50},
        InPlaceCase{"EmptyAnalysis", CLIENT, {{31, Json::object()}}, 50},
        InPlaceCase{"FailedRequest", CLIENT, {{31, kFailedRequest}}, 50},
        InPlaceCase{"ResultThatIsNotAMapping", CLIENT, {{31, Json("not a mapping")}}, 50},
        InPlaceCase{"ClickedCardLosesItsLoadingMarker", CLIENT, {{33, kClientResult}}, 50, true},
        InPlaceCase{"TwoResultsInARow", CLIENT, {{33, kClientResult}, {11, kClientResult}}, 50},
        InPlaceCase{"ASecondResultReplacesTheLines", CLIENT,
                    {{35, kClientResult}, {35, Json{{"technique", "澄清"}}}}, 50}),
    [](const testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

TEST_F(TranscriptTest, InPlaceUpdateNeedsTheIconInTheView) {
    auto messages = fresh();
    messages << msg(QStringLiteral("user"), QStringLiteral("问题")) << msg(QStringLiteral("assistant"), QStringLiteral("回答"));
    view.refresh_display(messages, CLIENT, {}, false);
    const QString before = view.plain_text();
    // The result is refused when the entry has no icon to anchor it, whether the card belongs to
    // the client or the index was never drawn, and a refusal must leave the text untouched.
    EXPECT_FALSE(view.apply_analysis_in_place(2, messages[2], CLIENT, false)) << "a client card";
    EXPECT_FALSE(view.apply_analysis_in_place(9, messages[3], CLIENT, false)) << "no such card";
    EXPECT_EQ(view.plain_text(), before);
}

// ---- a streamed reply's card, against a full redraw ----

class StreamedCard : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        for (TranscriptView* v : {&streamed, &redrawn}) {
            v->resize(600, 400);
            // The growing card has no stored time, so the clock is fixed to the same 21:07 that
            // the finished message carries later.
            v->set_clock([] { return QDateTime(QDate(2026, 5, 1), QTime(21, 7)); });
            v->show();
        }
        QCoreApplication::processEvents();
        messages = fresh();
        for (int k = 0; k < 12; ++k) {
            messages << msg(QStringLiteral("user"), QStringLiteral("第%1句：最近总是睡不好。").arg(k))
                     << msg(QStringLiteral("assistant"), QStringLiteral("第%1句回答：能多说说吗？").arg(k));
        }
    }
    TranscriptView streamed;
    TranscriptView redrawn;
    QList<ConversationMessage> messages;
};

// Follows a streamed reply through its life: started, grown piece by piece, kept across other
// updates, then removed and replaced by the finished message. The result must equal a view that
// drew the finished conversation at once.
TEST_P(StreamedCard, GrowsInPlaceAndEndsExactlyAsAFullRedraw) {
    const QString role = GetParam();
    streamed.refresh_display(messages, role, {}, false);
    streamed.flush_pending_scrolls();
    const int before = streamed.end_position();
    const QString earlier = streamed.plain_text();

    streamed.start_streaming_card(role, QStringLiteral("assistant"));
    // The pieces include a space, digits, full-width punctuation and an emoji that takes two
    // UTF-16 units, so any position counted in characters instead of units would go wrong after
    // the third.
    const QStringList deltas = {QStringLiteral("我"), QStringLiteral("明白 12 点"), QStringLiteral("😀，慢慢说。")};
    QString shown;
    for (const QString& d : deltas) {
        streamed.grow_card(d);
        shown += d;
        // Only the end changed: the earlier cards are the same text, and the card body holds
        // the text so far.
        EXPECT_EQ(streamed.text_range(0, before), earlier);
        EXPECT_TRUE(streamed.plain_text().contains(QStringLiteral("  ") + shown + QLatin1Char('\n')));
        // The card has no place in messages yet, so no icon is drawn for the index it will take,
        // 26 here.
        EXPECT_EQ(streamed.tag_ranges(cards::icon_tag(int(messages.size()))).size(), 0);
    }
    // An analysis shown in place on an earlier card, and a full redraw, leave the growing
    // card growing at the end.
    const int counsellor = role == CLIENT ? 3 : 2;   // the model's entry, or the trainee's
    messages[counsellor].analysis = Json{{"technique", "共情"}, {"goal", "信任"}, {"highlight", "温和"}};
    streamed.apply_analysis_in_place(counsellor, messages[counsellor], role, false);
    // The growing card is not in the messages passed in, so the view must put it back from the
    // text it has gathered itself. The next piece then has to continue that text.
    streamed.refresh_display(messages, role, {}, true);
    streamed.grow_card(QStringLiteral("好吗？"));
    EXPECT_TRUE(streamed.plain_text().contains(QStringLiteral("慢慢说。好吗？\n")));

    // The complete message takes the card's place.
    EXPECT_TRUE(streamed.remove_growing_card());
    // The variable shown stopped at the third piece, so the one added after the redraw is appended
    // here to get the full reply.
    messages << msg(QStringLiteral("assistant"), shown + QStringLiteral("好吗？"), Json(),
                    QStringLiteral("2026-05-01T21:07:00.000000"));
    const int index = int(messages.size()) - 1;
    // Removal comes first and the append second; in the other order the finished card would be
    // placed after the growing one.
    streamed.append_card(role, messages.back().role, messages.back().content, messages.back().analysis, index, false);
    redrawn.refresh_display(messages, role, {}, false);
    streamed.flush_pending_scrolls();
    redrawn.flush_pending_scrolls();

    EXPECT_EQ(streamed.plain_text(), redrawn.plain_text());
    // This covers the joint as well: the line ends left behind by the removed card must have the
    // formats they have after a plain redraw.
    EXPECT_EQ(first_difference(*streamed.document(), *redrawn.document()), "");
    for (const QString& tag : redrawn.tag_names()) {
        EXPECT_EQ(streamed.tag_ranges(tag), redrawn.tag_ranges(tag)) << tag.toStdString();
        EXPECT_EQ(streamed.tag_style(tag), redrawn.tag_style(tag)) << tag.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothRoles, StreamedCard, testing::Values(CLIENT, COUNSELOR));

TEST_F(TranscriptTest, AStreamedCardFollowsTheEndOnlyWhileTheReaderIsThere) {
    QList<ConversationMessage> messages = fresh();
    for (int k = 0; k < 40; ++k) messages << msg(QStringLiteral("user"), QStringLiteral("第%1句").arg(k));
    view.refresh_display(messages, CLIENT, {}, false);
    view.flush_pending_scrolls();
    view.start_streaming_card(CLIENT, QStringLiteral("assistant"));
    QScrollBar* bar = view.verticalScrollBar();
    // Long enough to wrap over several lines, so the document grows in height and staying at the
    // end takes a real scroll.
    view.grow_card(QStringLiteral("很长的回复。").repeated(40));
    EXPECT_EQ(bar->value(), bar->maximum());
    // Halfway is no longer the end, so growth must stop moving the view. The text is added below,
    // and an unchanged scroll value therefore means the reader sees the same lines.
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    view.grow_card(QStringLiteral("更多的文字。").repeated(40));
    EXPECT_EQ(bar->value(), kept);
    EXPECT_TRUE(view.remove_growing_card());
    EXPECT_FALSE(view.plain_text().contains(QStringLiteral("很长的回复")));
}

}  // namespace
}  // namespace tessomir::ui
