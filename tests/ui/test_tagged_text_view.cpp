// SPDX-License-Identifier: GPL-3.0-or-later
// The tag vocabulary over QTextEdit: ranges, priorities, effective formats, block styles,
// edits in the middle, typing, pointer events, geometry, and the unshaped runs of a card view.
#include "ui/tagged_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace tessomir::ui {
namespace {

// A style with just colours set. Without bg the background stays unset, which lets a tag of lower
// priority supply it.
TagStyle colours(const char* fg, const char* bg = nullptr) {
    TagStyle s;
    s.foreground = QColor(fg);
    if (bg) s.background = QColor(bg);
    return s;
}

// Reads the effective format of one character. Within a line, charFormat() reports the character
// before the cursor, so the cursor has to end up one past the position asked for; the position
// must therefore lie below the end of the text.
QTextCharFormat format_at(const TaggedTextView& view, int position) {
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

// Real input events, delivered the way the window system would.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    // Qt's buttons() is the state after the event: a press includes its own button, while a
    // release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                                                   : Qt::MouseButtons();
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so the tests can check the results on the
    // next line, and an event on the stack is enough.
    QApplication::sendEvent(target, &event);
}

void move_to(QWidget* target, QPoint at) { mouse(target, QEvent::MouseMove, at); }

// The press and the release land on the same point, so nothing here can look like a drag.
void click(QWidget* target, QPoint at) {
    mouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

void type_text(QWidget* target, const QString& text) {
    for (QChar c : text) {
        // The key code is 0 and the text alone carries the input. Text is sent one UTF-16 unit at
        // a time, so a character outside the basic plane would arrive as two key presses.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

class TaggedTextViewTest : public ::testing::Test {
protected:
    // The tests of geometry, scrolling and the pointer need a view that has a size and is laid
    // out, so it is shown and the pending events are handled before a test starts.
    void SetUp() override {
        view.resize(400, 300);
        view.show();
        QCoreApplication::processEvents();
    }
    TaggedTextView view;
};

TEST_F(TaggedTextViewTest, RangesIncludeLineEndsAndAdjacentInsertsMerge) {
    view.insert_at_end(QStringLiteral("ab\n"), {QStringLiteral("a")});
    view.insert_at_end(QStringLiteral("cd"), {QStringLiteral("a"), QStringLiteral("b")});
    // The three inserts cover 0..3, 3..5 and 5..7, line ends counted as one character. Tag a is on
    // the first two and b on the last two, hence 0..5 and 3..7.
    view.insert_at_end(QStringLiteral("e\n"), {QStringLiteral("b")});
    EXPECT_EQ(view.plain_text(), QStringLiteral("ab\ncde\n"));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("a")), (QList<TagRange>{{0, 5}}));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("b")), (QList<TagRange>{{3, 7}}));
    EXPECT_EQ(view.tags_at(2), QStringList{QStringLiteral("a")});  // the line end of the first line
    EXPECT_EQ(view.tags_at(6), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(view.tags_at(7).isEmpty());        // past the end
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("unknown")).isEmpty());
}

TEST_F(TaggedTextViewTest, HigherPriorityWinsAndRaiseLowerReorder) {
    view.configure_tag(QStringLiteral("low"), colours("#111111", "#aaaaaa"));
    view.configure_tag(QStringLiteral("high"), colours("#222222"));
    // The tags are named here in the opposite order to their priority. The priority comes from the
    // order they were configured in, later being higher, and not from this list.
    view.insert_at_end(QStringLiteral("x"), {QStringLiteral("high"), QStringLiteral("low")});
    EXPECT_EQ(format_at(view, 0).foreground().color(), QColor("#222222"));
    EXPECT_EQ(format_at(view, 0).background().color(), QColor("#aaaaaa"));  // only low sets it
    // tags_at lists the lowest priority first, whatever order the insert named them in.
    EXPECT_EQ(view.tags_at(0), (QStringList{QStringLiteral("low"), QStringLiteral("high")}));

    view.tag_raise(QStringLiteral("low"));
    EXPECT_EQ(format_at(view, 0).foreground().color(), QColor("#111111"));
    EXPECT_EQ(view.tags_at(0), (QStringList{QStringLiteral("high"), QStringLiteral("low")}));
    view.tag_lower(QStringLiteral("low"));
    EXPECT_EQ(format_at(view, 0).foreground().color(), QColor("#222222"));
    // tag_names() runs from lowest to highest as well, so a lowered tag comes first.
    EXPECT_EQ(view.tag_names().first(), QStringLiteral("low"));
}

TEST_F(TaggedTextViewTest, ReconfiguringRestylesEveryRangeButAnUnchangedStyleTouchesNothing) {
    view.configure_tag(QStringLiteral("t"), colours("#111111"));
    view.insert_at_end(QStringLiteral("one "), {QStringLiteral("t")});
    view.insert_at_end(QStringLiteral("mid "), {});
    view.insert_at_end(QStringLiteral("two"), {QStringLiteral("t")});

    int changes = 0;
    // contentsChange also fires for changes of format alone, so a count of 0 shows that the two
    // calls below did not touch the document, not merely that it looks the same.
    QObject::connect(view.document(), &QTextDocument::contentsChange,
                     [&changes](int, int, int) { ++changes; });
    view.configure_tag(QStringLiteral("t"), colours("#111111"));
    view.tag_raise(QStringLiteral("t"));  // already highest
    EXPECT_EQ(changes, 0);

    TagStyle bigger = colours("#333333");
    bigger.font_size = 30;
    bigger.bold = true;
    view.configure_tag(QStringLiteral("t"), bigger);
    EXPECT_GT(changes, 0);
    // The text is "one mid two": 0 is in the first tagged piece and 9 in the second, with the
    // untagged "mid " at 4..8 between them. Both must change, as restyling is not limited to one
    // range.
    for (int pos : {0, 9}) {
        const QTextCharFormat f = format_at(view, pos);
        EXPECT_EQ(f.foreground().color(), QColor("#333333"));
        EXPECT_EQ(f.property(QTextFormat::FontPixelSize).toInt(), 30);
        EXPECT_EQ(f.fontWeight(), QFont::Bold);
    }
    // The untagged text must have no foreground property at all, not just a colour that happens to
    // match the default.
    EXPECT_FALSE(format_at(view, 5).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(TaggedTextView, StylesAndPrioritiesSetAfterTheTextLookAsIfSetBefore) {
    // Formats are kept per tag set; a change of one tag must reach every set it is in (used
    // before it was styled, or with other tags) and leave the others as they are. Each case
    // ends as a view that had its final styles before any text went in.
    TagStyle x = colours("#aa0000");
    // The margin here and the spacing in z make the tags affect the line formats too, which the
    // last loop compares.
    x.left_margin_first = 5;
    TagStyle y = colours("#0000aa");
    y.bold = true;
    TagStyle z = colours("#333333", "#ffee00");
    z.spacing_above = 3;
    TagStyle w = colours("#00aa00");
    w.font_size = 21;
    // The tags first appear in the order x, y, z, with w only in the second batch. That is also
    // the order in which they are configured, so tag_names() can agree between the two views
    // whether a tag is first met in text or in a style.
    const QList<TaggedText> first = {{QStringLiteral("ab"), {QStringLiteral("x")}},
                                     {QStringLiteral("cd\n"), {QStringLiteral("x"), QStringLiteral("y")}},
                                     {QStringLiteral("ef\n"), {QStringLiteral("z"), QStringLiteral("x")}},
                                     {QStringLiteral("gh"), {QStringLiteral("y")}}};
    // The leading line end closes the "gh" line, so "ij" is first on its own line and w and x
    // decide that line's style.
    const QList<TaggedText> second = {{QStringLiteral("\nij"), {QStringLiteral("w"), QStringLiteral("x")}},
                                      {QStringLiteral("kl"), {QStringLiteral("x"), QStringLiteral("y")}}};
    auto style_all = [&](TaggedTextView& v) {
        v.configure_tag(QStringLiteral("x"), x);
        v.configure_tag(QStringLiteral("y"), y);
        v.configure_tag(QStringLiteral("z"), z);
    };
    // The functions hold the styles and texts above by reference, so they have to run within this
    // test body, as the loop below does.
    const struct {
        const char* name;
        std::function<void(TaggedTextView&)> late;   // the text goes in as it goes
        std::function<void(TaggedTextView&)> early;  // styles first, then the same text
    } cases[] = {
        {"styled after the text",
         [&](TaggedTextView& v) { v.insert_runs_at_end(first); style_all(v); v.insert_runs_at_end(second);
                                  // By now w is already on text from the second batch without a
                                  // style, so its format has to be worked out again.
                                  v.configure_tag(QStringLiteral("w"), w); },
         [&](TaggedTextView& v) { style_all(v); v.configure_tag(QStringLiteral("w"), w);
                                  v.insert_runs_at_end(first); v.insert_runs_at_end(second); }},
        {"a new tag styled between insertions",
         [&](TaggedTextView& v) { style_all(v); v.insert_runs_at_end(first);
                                  // Here w gets its style when x, y and z are already in use but
                                  // before any text carries w.
                                  v.configure_tag(QStringLiteral("w"), w); v.insert_runs_at_end(second); },
         [&](TaggedTextView& v) { style_all(v); v.configure_tag(QStringLiteral("w"), w);
                                  v.insert_runs_at_end(first); v.insert_runs_at_end(second); }},
        {"restyled, raised and lowered after use",
         [&](TaggedTextView& v) { style_all(v); v.configure_tag(QStringLiteral("w"), w);
                                  v.insert_runs_at_end(first); v.insert_runs_at_end(second);
                                  // A copy of x with another colour only; the first-line margin
                                  // has to survive the change.
                                  TagStyle redder = x; redder.foreground = QColor("#ff0000");
                                  v.configure_tag(QStringLiteral("x"), redder);
                                  // The order x, y, z, w becomes y, x, w, z. "cd" carries x and y,
                                  // so its colour moves from y's to x's, though no style of y has
                                  // changed.
                                  v.tag_lower(QStringLiteral("y")); v.tag_raise(QStringLiteral("z")); },
         [&](TaggedTextView& v) { TagStyle redder = x; redder.foreground = QColor("#ff0000");
                                  v.configure_tag(QStringLiteral("x"), redder);
                                  v.configure_tag(QStringLiteral("y"), y); v.configure_tag(QStringLiteral("z"), z);
                                  v.configure_tag(QStringLiteral("w"), w);
                                  v.tag_lower(QStringLiteral("y")); v.tag_raise(QStringLiteral("z"));
                                  v.insert_runs_at_end(first); v.insert_runs_at_end(second); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These views are never shown: formats can be compared without any layout on screen.
        TaggedTextView late;
        TaggedTextView early;
        c.late(late);
        c.early(early);
        // The comparisons by position below mean something only if both views hold the same text,
        // so a difference here ends the test.
        ASSERT_EQ(late.plain_text(), early.plain_text());
        ASSERT_EQ(late.tag_names(), early.tag_names());
        for (int pos = 0; pos < late.end_position(); ++pos) {
            EXPECT_TRUE(format_at(late, pos) == format_at(early, pos)) << "character " << pos;
        }
        // Equal text means equally many lines, so stopping at the end of either document leaves
        // none out.
        for (QTextBlock a = late.document()->begin(), b = early.document()->begin(); a.isValid() && b.isValid();
             a = a.next(), b = b.next()) {
            EXPECT_TRUE(a.blockFormat() == b.blockFormat()) << "line " << a.blockNumber();
        }
    }
}

TEST_F(TaggedTextViewTest, LineStyleComesFromTheFirstCharacterOfTheLine) {
    TagStyle indented;
    // The first and wrapped margins differ on purpose, because Qt's block format has no field for
    // each of them: it has a left margin for the whole block and an indent added to its first
    // line.
    indented.left_margin_first = 20;
    indented.left_margin_wrapped = 12;
    indented.right_margin = 10;
    indented.spacing_above = 2;
    indented.spacing_below = 3;
    TagStyle outer;
    outer.left_margin_first = 4;
    outer.left_margin_wrapped = 4;
    view.configure_tag(QStringLiteral("outer"), outer);
    view.configure_tag(QStringLiteral("body"), indented);
    // On lines that start with both tags, body has to win over outer, so outer is put below it.
    view.tag_lower(QStringLiteral("outer"));

    view.insert_at_end(QStringLiteral("head "), {QStringLiteral("outer")});
    view.insert_at_end(QStringLiteral("tail\n"), {QStringLiteral("body"), QStringLiteral("outer")});  // not first on its line: no effect
    // One piece makes two lines, and each takes its style from its own first character, so the
    // piece cannot be styled as a single unit.
    view.insert_at_end(QStringLiteral("body\nsecond\n"), {QStringLiteral("body"), QStringLiteral("outer")});
    view.insert_at_end(QStringLiteral("\n"), {QStringLiteral("outer")});

    const QTextDocument* doc = view.document();
    const QTextBlockFormat head = doc->findBlockByNumber(0).blockFormat();
    EXPECT_EQ(head.leftMargin(), 4);
    // Both margins of outer are 4, so the first line gets no indent beyond the left margin.
    EXPECT_EQ(head.textIndent(), 0);
    for (int line : {1, 2}) {
        const QTextBlockFormat f = doc->findBlockByNumber(line).blockFormat();
        // The wrapped margin, 12, becomes the block's left margin, and the first line gets the
        // difference as its indent: 20 - 12 = 8.
        EXPECT_EQ(f.leftMargin(), 12) << line;
        EXPECT_EQ(f.textIndent(), 8) << line;
        EXPECT_EQ(f.rightMargin(), 10) << line;
        EXPECT_EQ(f.topMargin(), 2) << line;
        EXPECT_EQ(f.bottomMargin(), 3) << line;
    }
    // Its only character is its own line end, which carries outer, so the tags of a line end count
    // like those of any other character.
    EXPECT_EQ(doc->findBlockByNumber(3).blockFormat().leftMargin(), 4);  // an empty line

    // A changed margin reaches the lines already there.
    indented.left_margin_wrapped = 30;
    view.configure_tag(QStringLiteral("body"), indented);
    EXPECT_EQ(doc->findBlockByNumber(2).blockFormat().leftMargin(), 30);
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().leftMargin(), 4);
}

TEST_F(TaggedTextViewTest, PiecesInsertedTogetherStyleEachLineByItsFirstCharacter) {
    for (const auto& [name, margin] : {std::pair{"m10", 10}, {"m20", 20}, {"m30", 30}}) {
        TagStyle style;
        style.left_margin_first = margin;
        // With equal margins there is no indent, and leftMargin() alone tells which tag styled the
        // line.
        style.left_margin_wrapped = margin;
        view.configure_tag(QString::fromUtf8(name), style);
    }
    struct Case {
        QList<TaggedText> pieces;
        QList<int> margins;  // of each line with a character of its own
    };
    // In the third case the first line is just a line end tagged m10. The empty m30 piece adds no
    // character, so it must not style the line after it, which goes to m20. In the last case
    // "a\n\n" makes two lines at 30, and the untagged "c" falls back to 0.
    const Case cases[] = {
        {{{QStringLiteral("a\n"), {QStringLiteral("m10")}}, {QStringLiteral("b"), {QStringLiteral("m20")}}}, {10, 20}},
        {{{QStringLiteral("a"), {QStringLiteral("m10")}}, {QStringLiteral("b\nc"), {QStringLiteral("m20")}}},
         {10, 20}},  // "b" is not first
        {{{QStringLiteral("\n"), {QStringLiteral("m10")}},
          {QStringLiteral(""), {QStringLiteral("m30")}},
          {QStringLiteral("x\r\ny"), {QStringLiteral("m20")}}},
         {10, 20, 20}},
        {{{QStringLiteral("a\n\n"), {QStringLiteral("m30")}},
          {QStringLiteral("b\n"), {QStringLiteral("m10")}},
          {QStringLiteral("c"), {}}},
         {30, 30, 10, 0}},
    };
    for (const Case& c : cases) {
        // Clearing keeps the configured styles, so the three tags need setting up only once for
        // all cases.
        view.clear_text();
        view.insert_runs_at_end(c.pieces);
        QList<int> margins;
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
            // A line that starts at the end position has no character to take a style from, so its
            // margin is left out of the comparison.
            if (b.position() < view.end_position()) margins << int(b.blockFormat().leftMargin());
        }
        EXPECT_EQ(margins, c.margins) << view.plain_text().toStdString();
    }
    // The tags of every piece, line ends included, are where they were put.
    EXPECT_EQ(view.tag_ranges(QStringLiteral("m30")), (QList<TagRange>{{0, 3}}));
    // The view still holds the last case, "a\n\nb\nc": "a" and two line ends fill 0..3, then "b"
    // and its line end 3..5.
    EXPECT_EQ(view.tag_ranges(QStringLiteral("m10")), (QList<TagRange>{{3, 5}}));
}

TEST_F(TaggedTextViewTest, InsertInTheMiddleSplitsRangesAndShiftsTheRest) {
    view.insert_at_end(QStringLiteral("aaaa"), {QStringLiteral("x")});
    view.insert_at_end(QStringLiteral("bb"), {QStringLiteral("y")});
    // Three characters go into x's 0..4 at 2: x keeps 0..2, its other half moves to 5..7, and y
    // moves from 4..6 to 7..9. The new text takes only the tags given, not those around it.
    view.insert_at(2, QStringLiteral("NEW"), {QStringLiteral("z")});
    EXPECT_EQ(view.plain_text(), QStringLiteral("aaNEWaabb"));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("x")), (QList<TagRange>{{0, 2}, {5, 7}}));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("y")), (QList<TagRange>{{7, 9}}));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("z")), (QList<TagRange>{{2, 5}}));
    EXPECT_EQ(view.tags_at(3), QStringList{QStringLiteral("z")});

    // Removing just what was inserted brings the halves of x together at 2, where they must become
    // one range again.
    view.delete_range(2, 5);
    EXPECT_EQ(view.plain_text(), QStringLiteral("aaaabb"));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("x")), (QList<TagRange>{{0, 4}}));
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("z")).isEmpty());
}

TEST_F(TaggedTextViewTest, AddAndRemoveTagOverARange) {
    view.insert_at_end(QStringLiteral("abc\ndef"), {QStringLiteral("x")});
    // The range crosses the line end at position 3. The tag has no style configured, yet it is
    // tracked and ranks above x, which was known first.
    view.add_tag(QStringLiteral("bg"), 2, 5);
    EXPECT_EQ(view.tag_ranges(QStringLiteral("bg")), (QList<TagRange>{{2, 5}}));
    EXPECT_EQ(view.tags_at(3), (QStringList{QStringLiteral("x"), QStringLiteral("bg")}));
    // The cut takes x off the line end too, so position 3 is left with bg alone and x starts at 4.
    view.remove_tag(QStringLiteral("x"), 0, 4);
    EXPECT_EQ(view.tag_ranges(QStringLiteral("x")), (QList<TagRange>{{4, 7}}));
    EXPECT_EQ(view.tags_at(3), QStringList{QStringLiteral("bg")});
}

TEST_F(TaggedTextViewTest, CarriageReturnLineFeedCountsAsOneLineEnd) {
    // Four units go in, but the document keeps three characters. Counting the raw string would put
    // x at 0..4 and push y one position past its text.
    view.insert_at_end(QStringLiteral("a\r\nb"), {QStringLiteral("x")});
    view.insert_at_end(QStringLiteral("c"), {QStringLiteral("y")});
    EXPECT_EQ(view.plain_text(), QStringLiteral("a\nbc"));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("x")), (QList<TagRange>{{0, 3}}));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("y")), (QList<TagRange>{{3, 4}}));
}

TEST_F(TaggedTextViewTest, ClearKeepsStylesAndPriorities) {
    view.configure_tag(QStringLiteral("t"), colours("#123456"));
    view.insert_at_end(QStringLiteral("abc"), {QStringLiteral("t")});
    view.clear_text();
    EXPECT_EQ(view.plain_text(), QStringLiteral(""));
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("t")).isEmpty());
    // Nothing configures the tag again here, so the colour checked next can only come from the
    // style kept through the clear.
    view.insert_at_end(QStringLiteral("z"), {QStringLiteral("t")});
    EXPECT_EQ(format_at(view, 0).foreground().color(), QColor("#123456"));
}

TEST_F(TaggedTextViewTest, TypedTextCarriesNoTagAndRangesFollowTyping) {
    // Key presses insert text only while the view is editable.
    view.setReadOnly(false);
    view.configure_tag(QStringLiteral("quote"), colours("#6B7280"));
    view.insert_at_end(QStringLiteral("“token”"), {QStringLiteral("quote")});
    view.setFocus();
    // textCursor() returns a copy; moving it has no effect on the view until setTextCursor() hands
    // it back.
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(view.end_position());
    view.setTextCursor(cursor);
    // The caret stands right after the quoted text, where typing normally carries on the format
    // before it. The quote must still end at 7, so "ab" at 7..9 has no tag.
    type_text(&view, QStringLiteral("ab"));
    EXPECT_EQ(view.plain_text(), QStringLiteral("“token”ab"));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("quote")), (QList<TagRange>{{0, 7}}));
    EXPECT_TRUE(view.tags_at(7).isEmpty());

    cursor.setPosition(0);
    view.setTextCursor(cursor);
    // Typing in front of the range moves it by one without drawing the new character into it.
    type_text(&view, QStringLiteral("x"));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("quote")), (QList<TagRange>{{1, 8}}));
}

TEST_F(TaggedTextViewTest, PositionAtAndCharRectAgree) {
    view.insert_at_end(QStringLiteral("first line\nsecond \U0001F50D line\n"), {});
    // The second line starts at 11 and the emoji takes 18 and 19, so 20 is the first position
    // after it. 19 is left out because it falls inside the emoji.
    for (int pos : {0, 3, 11, 18, 20}) {
        const QRect box = view.char_rect(pos);
        ASSERT_FALSE(box.isEmpty()) << pos;
        // The middle of a character's box has to give that character, not the nearest gap between
        // two characters as a caret would.
        EXPECT_EQ(view.position_at(box.center()), pos) << pos;
    }
    // The emoji is one character of two UTF-16 units: its box covers both.
    EXPECT_GT(view.char_rect(18).width(), view.char_rect(11).width() / 2);
    // Lines and columns both count from 0: 13 is two past the start of the second line at 11.
    EXPECT_EQ(view.line_column(13).line, 1);
    EXPECT_EQ(view.line_column(13).column, 2);
    EXPECT_EQ(view.position_of({1, 2}), 13);
    // A column past the end of its line stops at the line end, here 21 + 4 = 25. The search starts
    // at 12 to skip the "line" of the first line.
    EXPECT_EQ(view.position_of({1, 999}), view.plain_text().indexOf(QStringLiteral("line\n"), 12) + 4);
    // A line past the last one gives the end of the text.
    EXPECT_EQ(view.position_of({99, 0}), view.end_position());
}

TEST_F(TaggedTextViewTest, PositionLinesBelowKeepsTheColumnAndClamps) {
    view.insert_at_end(QStringLiteral("0123\nab\nxxxxxx\nlast"), {});
    // The lines start at 0, 5, 8 and 15. Column 2 of the second is 5 + 2 = 7, which is its line
    // end.
    EXPECT_EQ(view.position_lines_below(2, 1), 7);   // "ab" is shorter: its end
    EXPECT_EQ(view.position_lines_below(2, 2), 10);  // column 2 of "xxxxxx"
    // Past the last line the result is the end of the text, 19, and not column 2 of the last line,
    // which would be 17.
    EXPECT_EQ(view.position_lines_below(2, 10), view.end_position());
}

TEST_F(TaggedTextViewTest, ScrollToBringsAPositionIntoViewWithTheLeastScroll) {
    QString text;
    // 200 lines are far more than the 300 pixel view can show, so the target starts out of sight
    // below.
    for (int i = 0; i < 200; ++i) text += QStringLiteral("line %1\n").arg(i);
    view.insert_at_end(text, {});
    const int target = text.indexOf(QStringLiteral("line 150"));
    view.scroll_to(target);
    const QRect box = view.char_rect(target);
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.bottom(), view.viewport()->height());
    // Scrolling down by the least amount leaves the line at the lower edge. Being within two line
    // heights of it tells this apart from a scroll that centres the line or puts it at the top.
    EXPECT_GT(box.bottom(), view.viewport()->height() - 2 * box.height());  // at the bottom edge

    const int value = view.verticalScrollBar()->value();
    view.scroll_to(target);  // already visible: no scroll
    EXPECT_EQ(view.verticalScrollBar()->value(), value);

    // The target now lies above the visible part, and it has to land on the top edge and not
    // merely become visible.
    view.scroll_to_top_of(text.indexOf(QStringLiteral("line 20\n")));
    EXPECT_EQ(view.position_at(QPoint(2, 2)), text.indexOf(QStringLiteral("line 20\n")));
    view.scroll_to_end();
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST_F(TaggedTextViewTest, PointerEventsReachBoundTagsOnly) {
    view.insert_at_end(QStringLiteral("plain "), {});
    view.insert_at_end(QStringLiteral("ICON"), {QStringLiteral("icon")});
    view.insert_at_end(QStringLiteral(" other"), {QStringLiteral("other")});
    // Only icon is bound. "other" is a tag in the same text, so the silence over it below shows
    // that binding matters and not tagging alone.
    view.bind_tag_events(QStringLiteral("icon"));
    QStringList entered;
    QStringList left;
    QList<QPair<QString, int>> clicked;
    QObject::connect(&view, &TaggedTextView::tag_entered,
                     [&](const QString& tag, int) { entered << tag; });
    QObject::connect(&view, &TaggedTextView::tag_left, [&](const QString& tag) { left << tag; });
    QObject::connect(&view, &TaggedTextView::tag_clicked,
                     [&](const QString& tag, int pos) { clicked.append({tag, pos}); });

    // In a scroll area the mouse events go to the viewport, so the points are in its coordinates,
    // as are the boxes from char_rect.
    QWidget* port = view.viewport();
    // The icon covers 6..10, so 7 and 8 are both on it; 1 is in the plain text and 12 in "other".
    const QPoint on_icon = view.char_rect(7).center();
    const QPoint on_plain = view.char_rect(1).center();
    const QPoint on_other = view.char_rect(12).center();
    move_to(port, on_plain);
    EXPECT_TRUE(entered.isEmpty());
    move_to(port, on_icon);
    EXPECT_EQ(entered, QStringList{QStringLiteral("icon")});
    // Moving between characters of one range is not a new entry, so tag_entered must not fire
    // again.
    move_to(port, view.char_rect(8).center());  // still on the icon
    EXPECT_EQ(entered.size(), 1);
    click(port, on_icon);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0].first, QStringLiteral("icon"));
    // The signal carries the position of the character clicked, not the start of the tag's range.
    EXPECT_EQ(clicked[0].second, 7);
    move_to(port, on_other);
    EXPECT_EQ(left, QStringList{QStringLiteral("icon")});
    click(port, on_other);
    // The count stays at 1: a click on an unbound tag is not reported.
    EXPECT_EQ(clicked.size(), 1);

    move_to(port, on_icon);
    // The pointer can go from the tag straight out of the view with no further move event, so the
    // Leave event alone has to end the hover. This gives the second tag_left.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(port, &leave);
    EXPECT_EQ(left, (QStringList{QStringLiteral("icon"), QStringLiteral("icon")}));
}

// True only if the view's own property and the font flag that turns shaping off are both there, so
// losing either one in a restyle shows up. The strategy is a set of flags, hence the mask.
bool unshaped_at(const TaggedTextView& view, int position) {
    const QTextCharFormat format = format_at(view, position);
    return format.hasProperty(TaggedTextView::UnshapedProperty) &&
           (format.fontStyleStrategy() & QFont::PreferNoShaping);
}

TEST(TaggedTextViewUnshaped, EachRunKeepsItsChoiceThroughRestylingAndTagging) {
    TaggedTextView view;
    view.setReadOnly(true);
    // Has to be asked for, and comes before the text so that the choice is made for each run as it
    // goes in.
    view.set_unshaped_where_same(true);
    TagStyle plain_tag;
    plain_tag.plain_script = false;  // a tag that sets the shaping itself
    view.configure_tag(QStringLiteral("shaped"), plain_tag);
    // One tag covers Chinese text, Latin text and a line end, so the choice cannot be made per
    // tag. The last run is Chinese as well but must stay shaped, because its second tag sets that
    // itself.
    view.insert_runs_at_end({{QStringLiteral("你好，"), {QStringLiteral("a")}},
                             {QStringLiteral("hello\n"), {QStringLiteral("a")}},
                             {QStringLiteral("再见。"), {QStringLiteral("a"), QStringLiteral("shaped")}}});
    // Lands inside the first run and must be unshaped like its neighbours. The next insert goes in
    // front of it, so the unshaped characters end up at 2 to 5.
    view.insert_at(1, QStringLiteral("们"), {QStringLiteral("a")});
    view.insert_at(0, QStringLiteral("Hi"), {QStringLiteral("a")});
    // "Hi你们好，hello\n再见。"
    const QList<bool> expected = {false, false, true, true, true, true,
                                  false, false, false, false, false, false, false, false, false};
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        // On a mismatch this leaves only the lambda, before any index is compared with the wrong
        // character; the steps after it still run.
        ASSERT_EQ(view.plain_text(), QStringLiteral("Hi你们好，hello\n再见。"));
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(unshaped_at(view, i), expected[i]) << "character " << i;
        }
    };
    check("inserted");
    TagStyle red;
    red.foreground = QColor("#aa0000");
    // The formats already in the text must be rebuilt for the new colour, which is where the
    // choice made at insertion could get lost.
    view.configure_tag(QStringLiteral("a"), red);
    check("restyled");
    // 3 is in the unshaped part and 7 in "hello", so the colour has to reach both kinds of run
    // under the same tag.
    EXPECT_EQ(format_at(view, 3).foreground().color(), QColor("#aa0000"));
    EXPECT_EQ(format_at(view, 7).foreground().color(), QColor("#aa0000"));
    view.add_tag(QStringLiteral("b"), 0, view.end_position());
    TagStyle bold;
    bold.bold = true;
    // b is styled only after it covers the whole text, so every run changes its tag set first and
    // its format after that.
    view.configure_tag(QStringLiteral("b"), bold);
    check("tagged");
    view.remove_tag(QStringLiteral("b"), 0, view.end_position());
    // Now a ranks above "shaped", but it sets only a colour, so the last run must keep the shaping
    // its other tag asks for.
    view.tag_raise(QStringLiteral("a"));
    check("untagged");

    // The same kind of text in a view that never turned the option on.
    TaggedTextView editable;
    editable.insert_at_end(QStringLiteral("你好"), {QStringLiteral("a")});
    EXPECT_FALSE(unshaped_at(editable, 0)) << "only a view that asks for it";
}

}  // namespace
}  // namespace tessomir::ui
