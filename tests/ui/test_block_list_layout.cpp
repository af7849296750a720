// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript's own document layout against the stock one on the same text: every block's
// box and lines, the document size, what a point hits and the painted pixels, after a full
// draw, a change of width and the edits the transcript makes in place.
#include "shown_pixels.h"
#include "core/constants.h"
#include "core/json.h"
#include "ui/block_list_layout.h"
#include "ui/card_rules.h"
#include "ui/supervisor_view.h"
#include "ui/transcript_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tessomir::ui {
namespace {

// Holds BlockListLayout to the behaviour of Qt's own document layout. Most tests drive a
// TranscriptView through draws, resizes and in-place edits, then clone its document, let Qt lay
// the clone out, and compare boxes, lines, hit tests and painted bands. Two tests instead compare
// the pixels a window shows through the layout's kept rows with a paint made after those rows are
// forgotten. The comparison helpers return a description of the first mismatch, so an empty string
// means agreement. Edits address cards by their index in the conversation, so the order of the
// messages matters to them.
ConversationMessage msg(const QString& role, const QString& content, Json analysis = Json("")) {
    return ConversationMessage{role, content, std::move(analysis),
                               QStringLiteral("2026-05-01T10:15:00.000000")};
}

// Both results carry a suggestion, which is not among the lines drawn under a card. In the client
// role this result has three keys and gives two lines, technique and goal.
const Json kClientResult = {{"technique", "共情"}, {"goal", "建立信任"}, {"suggestion", "继续"}};
const Json kCounselorResult = {{"technique", "开放式提问"}, {"highlight", "语气温和"},
                               {"weakness", "略显急促\n可以慢一点"}, {"suggestion", "继续"}};

// Every card kind, lines that wrap several times, an unbreakable run longer than a line,
// line breaks inside an entry, emoji and Latin text among the Chinese.
QList<ConversationMessage> varied_conversation() {
    // Two entries stand before the loop, so round k puts its user entry at index 2 + 2k and its
    // assistant entry at 3 + 2k, 50 messages in all. The tests pick cards by these numbers: 21 is
    // the assistant entry of round 9.
    QList<ConversationMessage> messages = {msg(QStringLiteral("system"), QStringLiteral("prompt")),
                                           msg(QStringLiteral("system_display"), QStringLiteral("欢迎来到咨询室。"))};
    const QString long_line = QStringLiteral(
        "听起来这段时间你承受了很多。能多说说那些睡不着的夜晚，你脑子里通常在想些什么吗？"
        "我们可以一起看看这些想法是怎么影响你的情绪和身体的。");
    // The different moduli make the features meet in changing combinations. Round 7 gets both the
    // long text and the extra lines (7 % 3 == 1, 7 % 5 == 2), round 4 the long text and the
    // unbroken run (4 % 3 == 1, 4 % 7 == 4).
    for (int k = 0; k < 24; ++k) {
        QString client = QStringLiteral("第%1句：最近总是睡不好。").arg(k);
        if (k % 3 == 1) client += long_line + long_line;
        if (k % 5 == 2) client += QStringLiteral("\n第二行\n\n空行之后 \U0001F60A ok");
        if (k % 7 == 4) client += QStringLiteral(" https://example.org/") + QString(160, QLatin1Char('x'));
        QString counselor = QStringLiteral("回答%1：").arg(k) + (k % 2 ? long_line : QStringLiteral("嗯。"));
        // Rounds 1, 5, 9, 13, 17 and 21 start out with an analysis, which puts it at indexes 5,
        // 13, 21, 29, 37 and 45. A test that wants to add lines has to choose another assistant
        // entry, such as 9.
        messages << msg(QStringLiteral("user"), client)
                 << msg(QStringLiteral("assistant"), counselor, k % 4 == 1 ? kClientResult : Json(""));
    }
    return messages;
}

// A document with the same text, formats and page as the view's, laid out by the stock layout.
std::unique_ptr<QTextDocument> stock_copy(const QTextDocument& document) {
    // A clone takes over the content but not the layout object, so the copy creates Qt's default
    // layout when it is first asked for one.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setDefaultFont(document.defaultFont());
    copy->setDefaultTextOption(document.defaultTextOption());
    copy->setDocumentMargin(document.documentMargin());
    copy->setIndentWidth(document.indentWidth());
    // Qt keeps the text width as the width of the page, so this line carries the wrapping width
    // over to the copy.
    copy->setPageSize(document.pageSize());
    // If the copy carried the custom layout too, every comparison would set that layout against
    // itself and pass.
    EXPECT_EQ(qobject_cast<BlockListLayout*>(copy->documentLayout()), nullptr);
    // The stock layout works lazily. Asking for the full size makes it finish, so that the lines
    // read from the blocks later are all there.
    copy->documentLayout()->documentSize();
    return copy;
}

std::string describe(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
        .toStdString();
}

// The first place where the two layouts of the same text disagree, or "".
std::string first_geometry_difference(const QTextDocument& ours, const QTextDocument& stock) {
    if (ours.blockCount() != stock.blockCount()) return "block count";
    QAbstractTextDocumentLayout* a = ours.documentLayout();
    QAbstractTextDocumentLayout* b = stock.documentLayout();
    if (a->documentSize() != b->documentSize()) {
        return "document size " + describe(QRectF(QPointF(), a->documentSize())) + " vs " +
               describe(QRectF(QPointF(), b->documentSize()));
    }
    for (QTextBlock x = ours.begin(), y = stock.begin(); x.isValid(); x = x.next(), y = y.next()) {
        const std::string where = "block " + std::to_string(x.blockNumber()) + " \"" +
                                  x.text().left(20).toStdString() + "\": ";
        // Asked first: a block is laid out by the time its box is known (an empty line measured
        // by one of the same formats is laid out only then), as with the stock layout.
        if (a->blockBoundingRect(x) != b->blockBoundingRect(y)) {
            return where + "box " + describe(a->blockBoundingRect(x)) + " vs " +
                   describe(b->blockBoundingRect(y));
        }
        if (x.layout()->lineCount() != y.layout()->lineCount()) return where + "line count";
        for (int k = 0; k < x.layout()->lineCount(); ++k) {
            const QTextLine p = x.layout()->lineAt(k);
            const QTextLine q = y.layout()->lineAt(k);
            if (p.rect() != q.rect() || p.textStart() != q.textStart() ||
                p.textLength() != q.textLength()) {
                return where + "line " + std::to_string(k) + " " + describe(p.rect()) + " vs " +
                       describe(q.rect());
            }
        }
        // Asked after the box: a block that only moved is placed when it is asked for.
        if (x.layout()->position() != y.layout()->position()) return where + "layout position";
    }
    // Points over the whole text and around it: in lines, in margins, between blocks, above
    // the first and below the last, left and right of the page.
    const QSizeF size = b->documentSize();
    for (qreal py = -7; py < size.height() + 20; py += 2.5) {
        for (qreal px : {-5.0, 0.0, 3.5, 9.0, 40.0, 121.25, size.width() / 2, size.width() - 6,
                         size.width() + 30}) {
            for (Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                const int p = a->hitTest(QPointF(px, py), accuracy);
                const int q = b->hitTest(QPointF(px, py), accuracy);
                if (p != q) {
                    return "hit at " + std::to_string(px) + "," + std::to_string(py) +
                           (accuracy == Qt::ExactHit ? " exact: " : " fuzzy: ") +
                           std::to_string(p) + " vs " + std::to_string(q);
                }
            }
        }
    }
    return {};
}

// What the layout paints of a band of the text, with a selection across several blocks and a
// full-width mark on one line (what the find bar and the window's selection draw).
QImage painted(const QTextDocument& document, const QRectF& band, int selection_start,
               int selection_end) {
    QImage image(band.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Moves the band's top left corner to the image's origin: for a band starting at 900, document
    // row 900 lands in image row 0. The clip stays in document coordinates.
    painter.translate(-band.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = band;
    // QTextCursor wants a non-const document. The cursors here only take positions and never edit,
    // so the document's text is left as it was.
    QTextCursor selection(const_cast<QTextDocument*>(&document));
    selection.setPosition(selection_start);
    selection.setPosition(selection_end, QTextCursor::KeepAnchor);
    QTextCharFormat selected;
    selected.setBackground(QColor(0x33, 0x66, 0xcc));
    selected.setForeground(Qt::white);
    QTextCursor line(const_cast<QTextDocument*>(&document));
    // This cursor has a position but no selected range. With the full-width property set below, Qt
    // colours the whole line that holds the position, so it has to lie inside the text, 40
    // characters past the selection's end.
    line.setPosition(selection_end + 40);
    QTextCharFormat marked;
    marked.setBackground(QColor(0xff, 0xee, 0x88));
    marked.setProperty(QTextFormat::FullWidthSelection, true);
    context.selections = {{selection, selected}, {line, marked}};
    document.documentLayout()->draw(&painter, context);
    return image;
}

// A failed ASSERT in here returns from this helper only, so the calling test goes on to its next
// moment. The trace names the moment in each failure message.
void expect_same_as_stock(const TranscriptView& view, const char* moment) {
    SCOPED_TRACE(moment);
    ASSERT_NE(qobject_cast<BlockListLayout*>(view.document()->documentLayout()), nullptr);
    const auto stock = stock_copy(*view.document());
    EXPECT_EQ(first_geometry_difference(*view.document(), *stock), "");
    const qreal height = stock->documentLayout()->documentSize().height();
    const qreal width = stock->documentLayout()->documentSize().width();
    const int middle = view.end_position() / 2;
    // The last band ends exactly at the document's bottom edge, so the space under the final block
    // is compared as well.
    for (qreal top : {0.0, height / 3, height - 300}) {
        const QRectF band(0, top, width, 300);
        EXPECT_TRUE(painted(*view.document(), band, middle - 30, middle + 90) ==
                    painted(*stock, band, middle - 30, middle + 90))
            << "band at " << top;
    }
}

class BlockListLayoutTest : public ::testing::Test {
protected:
    // The view is shown and its pending events are run before the first draw, so the text is laid
    // out at the real size of the viewport.
    void SetUp() override {
        view.resize(600, 400);
        view.show();
        QCoreApplication::processEvents();
        messages = varied_conversation();
    }
    TranscriptView view;
    QList<ConversationMessage> messages;
};

TEST_F(BlockListLayoutTest, FullDrawInTheClientRole) {
    view.refresh_display(messages, Role::CLIENT, {}, false);
    expect_same_as_stock(view, "client role");
}

TEST_F(BlockListLayoutTest, FullDrawInTheCounsellorRoleWithAnalyses) {
    for (int i = 3; i < messages.size(); i += 4) messages[i].analysis = kCounselorResult;
    view.refresh_display(messages, Role::COUNSELOR, {}, false);
    expect_same_as_stock(view, "counsellor role");
}

TEST_F(BlockListLayoutTest, ChangesOfWidthFontAndMarginLayEverythingOutAgain) {
    view.refresh_display(messages, Role::CLIENT, {}, false);
    for (int width : {340, 900, 601}) {
        view.resize(width, 400);
        QCoreApplication::processEvents();
        // The temporary string lives until the call returns, which is long enough for the trace
        // made inside it.
        expect_same_as_stock(view, std::to_string(width).c_str());
    }
    view.set_font_size(19);
    view.refresh_display(messages, Role::CLIENT, {}, false);
    expect_same_as_stock(view, "larger font");
    // Nothing is redrawn after this, so the layout itself has to react when the document's margin
    // changes.
    view.document()->setDocumentMargin(9);
    expect_same_as_stock(view, "wider document margin");
}

TEST_F(BlockListLayoutTest, EditsInPlaceKeepEveryLaterBlockWhereTheStockLayoutPutsIt) {
    view.refresh_display(messages, Role::CLIENT, {}, false);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    // An analysis that adds lines, one that replaces them, and one that takes them away.
    messages[9].analysis = kClientResult;
    ASSERT_TRUE(view.apply_analysis_in_place(9, messages[9], Role::CLIENT, false));
    expect_same_as_stock(view, "lines added");
    messages[3].analysis = Json{{"technique", "澄清"}};
    ASSERT_TRUE(view.apply_analysis_in_place(3, messages[3], Role::CLIENT, false));
    expect_same_as_stock(view, "lines replaced");
    messages[9].analysis = Json::object();
    ASSERT_TRUE(view.apply_analysis_in_place(9, messages[9], Role::CLIENT, false));
    expect_same_as_stock(view, "lines removed");
    ASSERT_TRUE(view.insert_loading_marker(cards::icon_tag(13)));
    expect_same_as_stock(view, "loading marker");
    view.append_card(Role::CLIENT, QStringLiteral("user"), QStringLiteral("新的一句\n两行"), Json(""),
                     int(messages.size()), false);
    expect_same_as_stock(view, "appended card");
    // The appended card was never added to the list of messages, so this draw goes back to the 50
    // entries alone.
    view.refresh_display(messages, Role::CLIENT, {}, true);
    expect_same_as_stock(view, "redrawn");
}

// What the window shows of the view after it painted through its kept rows, against a paint
// of the same state from nothing (a grab paints everything again).
std::string kept_rows_difference(TranscriptView& view) {
    view.viewport()->repaint();
    return test::shown_differs_from(*view.viewport(), [&] {
        qobject_cast<BlockListLayout*>(view.document()->documentLayout())->forget_kept_rows();
        return view.viewport()->grab().toImage();
    });
}

TEST_F(BlockListLayoutTest, KeptRowsShowWhatAPaintFromNothingShows) {
    view.refresh_display(messages, Role::CLIENT, {}, false);
    // Scrolls still waiting are run first, so that the repaint and the grab see the same scroll
    // position.
    view.flush_pending_scrolls();
    EXPECT_EQ(kept_rows_difference(view), "") << "at the end";
    QScrollBar* bar = view.verticalScrollBar();
    // Scrolls by less than a view, by more, and back.
    for (int value : {bar->maximum() - 37, bar->maximum() / 2, bar->maximum() / 2 + 151,
                      bar->maximum() / 2 - 80, 0, 13}) {
        bar->setValue(value);
        EXPECT_EQ(kept_rows_difference(view), "") << "scrolled to " << value;
    }
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    // Visits 3, 9, 15, 21, 27, 33 and 39, all assistant entries, while the view stays near the
    // middle. The edits thus run from near the top of the text towards its end. Entry 21 already
    // has this analysis; the other six gain lines.
    for (int index = 3; index < 40; index += 6) {
        messages[index].analysis = kClientResult;
        ASSERT_TRUE(view.apply_analysis_in_place(index, messages[index], Role::CLIENT, false));
        view.flush_pending_scrolls();
        EXPECT_EQ(kept_rows_difference(view), "") << "analysis of " << index;
    }
    const int icon = view.icon_position(21);
    ASSERT_GE(icon, 0);
    // The icon has to be on screen, or neither its new colour nor the marker would change a
    // visible pixel.
    view.scroll_to(icon);
    view.set_icon_color(cards::icon_tag(21), cards::ICON_HOVER);
    EXPECT_EQ(kept_rows_difference(view), "") << "icon colour";
    ASSERT_TRUE(view.insert_loading_marker(cards::icon_tag(21)));
    EXPECT_EQ(kept_rows_difference(view), "") << "loading marker";

    // The window's selection and the find bar's marks.
    QTextCursor selection(view.document());
    selection.setPosition(view.top_left_position() + 5);
    selection.setPosition(view.top_left_position() + 200, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    EXPECT_EQ(kept_rows_difference(view), "") << "selection";
    view.setTextCursor(QTextCursor(view.document()));
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(view.document());
    // The position is asked for again because moving the text cursor just above may have scrolled
    // the view.
    mark.cursor.setPosition(view.top_left_position() + 30);
    mark.cursor.setPosition(view.top_left_position() + 34, QTextCursor::KeepAnchor);
    mark.format.setBackground(QColor(0xff, 0xee, 0x00));
    view.setExtraSelections({mark});
    EXPECT_EQ(kept_rows_difference(view), "") << "find marks";
    view.setExtraSelections({});
    EXPECT_EQ(kept_rows_difference(view), "") << "marks gone";

    for (int k = 0; k < 3; ++k) {
        view.append_card(Role::CLIENT, QStringLiteral("user"), QStringLiteral("又一句，第%1句").arg(k), Json(""),
                         int(messages.size()) + k, false);
        EXPECT_EQ(kept_rows_difference(view), "") << "appended " << k;
    }
    view.resize(480, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(kept_rows_difference(view), "") << "narrower";
}

TEST_F(BlockListLayoutTest, RowsAreKeptOnlyWhileTheDocumentIsTallerThanTheView) {
    // A short transcript is painted directly, a long one through kept rows, and emptying it
    // again lets the image go; every paint shows what a paint from nothing shows.
    const auto* layout = qobject_cast<BlockListLayout*>(view.document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    // The order matters: the same view grows from nothing, shrinks, grows again and is emptied, so
    // both the taking up and the letting go of the image happen on a used layout.
    const struct { int messages; bool kept; const char* moment; } steps[] = {
        {0, false, "empty"},
        {2, false, "one short card"},
        {int(messages.size()), true, "grown past the view"},
        {3, false, "redrawn short"},
        {int(messages.size()), true, "long again"},
        {0, false, "cleared"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.moment);
        view.refresh_display(messages.mid(0, step.messages), Role::CLIENT, {}, false);
        view.flush_pending_scrolls();
        // Checks the table's own premise. If a change of fonts or card sizes made three messages
        // outgrow the view, the test would stop here rather than blame the kept rows.
        ASSERT_EQ(view.document()->size().height() > view.viewport()->height(), step.kept);
        view.viewport()->repaint();
        EXPECT_EQ(layout->holds_kept_rows(), step.kept);
        EXPECT_EQ(kept_rows_difference(view), "");
    }
    // Cards appended to a short transcript until it outgrows the view, then the text cleared.
    view.refresh_display(messages.mid(0, 2), Role::CLIENT, {}, false);
    view.viewport()->repaint();
    ASSERT_FALSE(layout->holds_kept_rows());
    int index = 2;
    while (view.document()->size().height() <= view.viewport()->height()) {
        view.append_card(Role::CLIENT, QStringLiteral("user"), QStringLiteral("又一句，第%1句").arg(index),
                         Json(""), index, false);
        ++index;
        EXPECT_EQ(kept_rows_difference(view), "") << "appended " << index;
    }
    // The last comparison forgot the rows, so the view is painted once more before the layout is
    // asked whether it holds any.
    view.viewport()->repaint();
    EXPECT_TRUE(layout->holds_kept_rows());
    EXPECT_EQ(kept_rows_difference(view), "") << "outgrown";
    view.clear_text();
    view.viewport()->repaint();
    EXPECT_FALSE(layout->holds_kept_rows());
    EXPECT_EQ(kept_rows_difference(view), "") << "text cleared";
}

TEST(BlockListLayout, MarginsOfEveryKindCombineAsTheStockLayoutCombinesThem) {
    // First and last blocks with margins of their own, a larger bottom than top margin and the
    // reverse, fractional margins, an indent, a right-aligned and a centred block, an empty one.
    QTextDocument document;
    document.setDocumentLayout(new BlockListLayout(&document));
    document.setTextWidth(330);
    QTextCursor cursor(&document);
    struct Shape { qreal top, bottom, left, right, indent; Qt::Alignment align; const char* text; };
    // The gap between two neighbours is the larger of the upper one's bottom and the lower one's
    // top margin. From the first pair down that is max(3, 2) = 3, max(14, 6) = 14, max(0.5, 0) =
    // 0.5, max(0, 4.25) = 4.25 and max(11, 0) = 11.
    const Shape shapes[] = {
        {9, 3, 20, 5, 7, Qt::AlignLeft, "first block with a top margin of its own, long enough to wrap once or twice"},
        {2, 14, 0, 0, 0, Qt::AlignLeft, "short"},
        {6, 0.5, 12.3, 8.7, -4, Qt::AlignRight, "right aligned text that wraps at the page width, twice"},
        {0, 0, 0, 0, 0, Qt::AlignHCenter, ""},
        {4.25, 11, 30, 30, 0, Qt::AlignHCenter, "centred 中文也在这里，一直写到换行为止，再多写一点"},
        {0, 9, 3, 0, 15, Qt::AlignJustify, "last, justified, with a bottom margin of its own that the page ends under"},
    };
    bool first = true;
    for (const Shape& s : shapes) {
        QTextBlockFormat format;
        format.setTopMargin(s.top);
        format.setBottomMargin(s.bottom);
        format.setLeftMargin(s.left);
        format.setRightMargin(s.right);
        format.setTextIndent(s.indent);
        format.setAlignment(s.align);
        // A new document already has one block. The first shape formats that one; inserting a
        // block for it would leave a plain empty block on top and hide the first block's margin.
        if (first) {
            cursor.setBlockFormat(format);
            first = false;
        } else {
            cursor.insertBlock(format);
        }
        QTextCharFormat chars;
        chars.setBackground(QColor(0xee, 0xdd, 0xcc));
        cursor.insertText(QString::fromUtf8(s.text), chars);
    }
    const auto stock = stock_copy(document);
    EXPECT_EQ(first_geometry_difference(document, *stock), "");
    const QRectF band(QPointF(0, 0), stock->documentLayout()->documentSize());
    // Position 30 lies in the first block, whose text has 75 characters, and 140 is two characters
    // into the centred block that starts at 138. The selection thus crosses the empty block, and
    // the full-width mark at 180 falls in the last one.
    EXPECT_TRUE(painted(document, band, 30, 140) == painted(*stock, band, 30, 140));
}

TEST(BlockListLayout, LinesOfTheSameTextAndFormatsTakeTheirExtentAndTheirOwnLines) {
    // Empty lines of three fonts and two margins, several of each, among short lines of the
    // same text, some in another font; then edits that give laid-out lines the formats of
    // others, in one pass and in passes of their own.
    QTextDocument document;
    document.setDocumentLayout(new BlockListLayout(&document));
    document.setTextWidth(300);
    QTextCursor cursor(&document);
    auto chars_of = [](int pixels) {
        QTextCharFormat chars;
        chars.setProperty(QTextFormat::FontPixelSize, pixels);
        return chars;
    };
    auto margins_of = [](qreal top, qreal left) {
        QTextBlockFormat format;
        format.setTopMargin(top);
        format.setBottomMargin(top / 2);
        format.setLeftMargin(left);
        return format;
    };
    const int sizes[] = {6, 4, 20};
    for (int k = 0; k < 18; ++k) {
        cursor.insertBlock(margins_of(k % 2 ? 3 : 0, k % 2 ? 8 : 0), chars_of(sizes[k % 3]));
        if (k % 4 == 3) {
            cursor.insertText(QStringLiteral("第%1行 ").arg(k % 2), chars_of(14));
            cursor.insertText(QStringLiteral("text"), chars_of(k % 8 == 3 ? 14 : 9));
        }
    }
    auto same_as_stock = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto stock = stock_copy(document);
        EXPECT_EQ(first_geometry_difference(document, *stock), "");
        const QRectF band(QPointF(0, 0), stock->documentLayout()->documentSize());
        EXPECT_TRUE(painted(document, band, 30, 140) == painted(*stock, band, 30, 140));
    };
    same_as_stock("built");
    auto restyle = [&](int block_number, int pixels, qreal top) {
        QTextCursor at(document.findBlockByNumber(block_number));
        at.setBlockFormat(margins_of(top, top * 2));
        at.setBlockCharFormat(chars_of(pixels));
    };
    restyle(5, 6, 0);
    same_as_stock("one line takes another's formats");
    QTextCursor batch(&document);
    batch.beginEditBlock();
    restyle(2, 20, 3);
    restyle(9, 20, 3);
    restyle(13, 4, 0);
    restyle(7, 6, 0);
    batch.endEditBlock();
    same_as_stock("several in one pass");
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertBlock(margins_of(3, 6), chars_of(20));
    end.insertBlock(margins_of(3, 6), chars_of(20));
    same_as_stock("appended");
}

TEST(BlockListLayout, TheSupervisorPaneIsLaidOutAsByTheStockLayout) {
    SupervisorView view;
    view.resize(290, 300);
    view.show();
    for (int i = 0; i < 12; ++i) {
        view.add_suggestion_card(QStringLiteral("第%1条建议：可以多一些情感反映，让来访者感到被理解。").arg(i));
    }
    // Without this check the comparison below would also pass for a pane that still used the stock
    // layout.
    ASSERT_NE(qobject_cast<BlockListLayout*>(view.document()->documentLayout()), nullptr);
    const auto stock = stock_copy(*view.document());
    EXPECT_EQ(first_geometry_difference(*view.document(), *stock), "");
}

}  // namespace
}  // namespace tessomir::ui
