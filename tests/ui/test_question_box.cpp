// SPDX-License-Identifier: GPL-3.0-or-later
// The supervisor question box in the window: quoting a selection, read-only tokens under the
// keyboard, and the "×" button that deletes a token.
#include "test_main_window_fixture.h"
#include "engine/quote_rules.h"
#include "support/e2e_setup.h"
#include "support/fake_chat_server.h"
#include "support/input_method.h"
#include "ui/input_box.h"
#include "ui/question_box.h"
#include "ui/paned_window.h"
#include "ui/status_bar.h"
#include "ui/toolbar.h"
#include "ui/transcript_view.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

struct QuoteHarness : WindowHarness {
    QuestionBox* box;
    explicit QuoteHarness(const QByteArray& settings_line = {}) : WindowHarness(settings_line) {
        show();
        // The test screen is smaller than the window: bring the question box into it, so the
        // pointer can really be over the token and the button.
        window->move(0, 0);
        window->paned()->place_first_sash(300);
        QApplication::processEvents();
        box = window->supervisor_entry();
    }

    // Selects `length` characters of the transcript from its first non-blank character and
    // presses "📎引用"; returns the selected passage.
    QString quote_from_transcript(int offset, int length) {
        TranscriptView* view = window->chat_display();
        const QString text = view->plain_text();
        int start = 0;
        while (start < text.size() && text.at(start).isSpace()) ++start;
        start += offset;
        QTextCursor cursor(view->document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        window->quote_btn()->click();
        QApplication::processEvents();
        return text.mid(start, length).trimmed();
    }

    void type(const QString& ascii) { QTest::keyClicks(box, ascii); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(box, k, m); }
    void put_cursor(int position) {
        QTextCursor c = box->textCursor();
        c.setPosition(position);
        box->setTextCursor(c);
    }
    std::pair<int, int> only_quote() const {
        const auto quotes = box->quote_ranges();
        EXPECT_EQ(quotes.size(), 1u);
        return quotes.empty() ? std::pair<int, int>{0, 0} : quotes.front();
    }
    QPoint centre_of(int position) const { return box->char_rect(position).center(); }
};

// A pointer move over the text area as the toolkit delivers it.
void pointer_moves(QWidget* area, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(area->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
}

}  // namespace

TEST(QuestionBox, QuoteIntoEmptyBoxStartsWithTheToken) {
    QuoteHarness h;
    const QString passage = h.quote_from_transcript(0, 20);
    const QString token = quote_token(passage);
    EXPECT_EQ(h.box->plain_text(), token + QStringLiteral("\n\n"));
    EXPECT_EQ(h.only_quote(), (std::pair<int, int>{0, static_cast<int>(token.size())}));
    EXPECT_EQ(h.app->quote_map().value(token), passage);
    EXPECT_EQ(h.box->textCursor().position(), h.box->end_position());
    EXPECT_TRUE(h.box->hasFocus());
}

TEST(QuestionBox, QuoteAfterTextGoesOnALineOfItsOwn) {
    QuoteHarness h;
    h.box->setFocus();
    h.type(QStringLiteral("why"));
    const QString token = quote_token(h.quote_from_transcript(0, 5));
    EXPECT_EQ(h.box->plain_text(), QStringLiteral("why\n") + token + QStringLiteral("\n\n"));
    h.type(QStringLiteral("ok"));
    EXPECT_EQ(h.box->plain_text(), QStringLiteral("why\n") + token + QStringLiteral("\n\nok"));
    EXPECT_FALSE(h.box->tags_at(h.box->end_position() - 1).contains(QuestionBox::QUOTE_TAG));
}

TEST(QuestionBox, NoSelectionAnywhereFlashesTheHint) {
    QuoteHarness h;
    h.window->quote_btn()->click();
    EXPECT_EQ(h.window->status_bar()->hint_text(), QStringLiteral("请先在聊天区或建议区划选要引用的文字"));
    h.scheduler.advance(4000);
    EXPECT_EQ(h.window->status_bar()->hint_text(), QString());
    EXPECT_TRUE(h.box->binding()->placeholder_shown());
}

TEST(QuestionBox, KeysNeverEditAToken) {
    QuoteHarness h;
    const QString token = quote_token(h.quote_from_transcript(0, 20));
    const QString before = h.box->plain_text();
    const auto [start, end] = h.only_quote();

    struct Case {
        const char* name;
        int cursor;
        Qt::Key key;
    } refused[] = {
        {"BackSpace right after the token", end, Qt::Key_Backspace},
        {"BackSpace inside", start + 3, Qt::Key_Backspace},
        {"Delete before its first character", start, Qt::Key_Delete},
        {"Delete inside", start + 3, Qt::Key_Delete},
    };
    for (const Case& c : refused) {
        h.put_cursor(c.cursor);
        h.key(c.key);
        EXPECT_EQ(h.box->plain_text(), before) << c.name;
    }

    // A selection over part of the token refuses typing and deleting; arrows still move.
    QTextCursor partial = h.box->textCursor();
    partial.setPosition(start + 2);
    partial.setPosition(start + 5, QTextCursor::KeepAnchor);
    h.box->setTextCursor(partial);
    h.type(QStringLiteral("x"));
    h.key(Qt::Key_Delete);
    EXPECT_EQ(h.box->plain_text(), before);
    h.key(Qt::Key_Right);
    EXPECT_FALSE(h.box->textCursor().hasSelection());

    // A letter typed inside the token goes in after it, untagged.
    h.put_cursor(start + 4);
    h.type(QStringLiteral("z"));
    EXPECT_EQ(h.box->plain_text(), token + QStringLiteral("z\n\n"));
    EXPECT_EQ(h.only_quote(), (std::pair<int, int>{start, end}));
}

// What an input method commits or composes obeys the same rules as typed keys.
TEST(QuestionBox, AnInputMethodNeverEditsAToken) {
    QuoteHarness h;
    const QString token = quote_token(h.quote_from_transcript(0, 20));
    const auto quote = h.only_quote();
    const auto [start, end] = quote;

    // A commit inside the token goes in after it, untagged.
    h.put_cursor(start + 3);
    test::commit(h.box, QStringLiteral("测试"));
    EXPECT_EQ(h.box->plain_text(), token + QStringLiteral("测试\n\n"));
    EXPECT_EQ(h.only_quote(), quote);

    // A composition started inside the token opens after it, and so does its commit.
    h.put_cursor(start + 2);
    test::compose(h.box, QStringLiteral("zai"));
    EXPECT_EQ(h.box->textCursor().position(), end);
    test::input_method(h.box, QStringLiteral("再"), QString());
    EXPECT_EQ(h.box->plain_text(), token + QStringLiteral("再测试\n\n"));
    EXPECT_EQ(h.only_quote(), quote);

    // A composition over a selection that covers part of the token deletes nothing, and its
    // commit goes nowhere, as a typed key would.
    const QString before = h.box->plain_text();
    QTextCursor partial = h.box->textCursor();
    partial.setPosition(start + 2);
    partial.setPosition(end + 1, QTextCursor::KeepAnchor);
    h.box->setTextCursor(partial);
    test::compose(h.box, QStringLiteral("ce"));
    EXPECT_EQ(h.box->plain_text(), before);
    test::commit(h.box, QStringLiteral("测"));
    EXPECT_EQ(h.box->plain_text(), before);
    EXPECT_EQ(h.only_quote(), quote);

    // Text the input method replaces around the cursor may not reach into the token.
    h.put_cursor(end);
    test::input_method(h.box, QStringLiteral("在"), QString(), -1, 1);
    EXPECT_EQ(h.box->plain_text(), before);
    h.put_cursor(end + 1);
    test::input_method(h.box, QStringLiteral("在"), QString(), -1, 1);
    EXPECT_EQ(h.box->plain_text(), token + QStringLiteral("在测试\n\n"));
    EXPECT_EQ(h.only_quote(), quote);
}

TEST(QuestionBox, DeleteButtonFollowsThePointerAndDeletesTheToken) {
    QuoteHarness h;
    const QString token = quote_token(h.quote_from_transcript(0, 20));
    const auto quote = h.only_quote();
    QWidget* area = h.box->viewport();

    pointer_moves(area, h.centre_of(quote.first + 2));
    QLabel* del = h.box->quote_delete_button();
    ASSERT_NE(del, nullptr);
    EXPECT_TRUE(del->isVisible());
    EXPECT_EQ(del->text(), QStringLiteral("×"));

    // From the token onto the button: it stays. (The pointer crossing is given as the events
    // the toolkit sends; the offscreen test screen does not track a real pointer.)
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(area, &leave);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(del, &enter);
    h.scheduler.advance(1000);
    EXPECT_TRUE(del->isVisible());

    // Leaving both hides it 250 ms later.
    QApplication::sendEvent(del, &leave);
    h.scheduler.advance(249);
    EXPECT_TRUE(del->isVisible());
    h.scheduler.advance(1);
    EXPECT_FALSE(del->isVisible());

    // Back over the token, a click on "×" removes the token and the two line feeds after it.
    pointer_moves(area, h.centre_of(quote.first + 4));
    ASSERT_TRUE(del->isVisible());
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(h.box->plain_text(), QString());
    EXPECT_FALSE(h.app->quote_map().contains(token));
    EXPECT_FALSE(del->isVisible());
}

TEST(QuestionBox, ReturnAsksAndShiftReturnBreaksWithoutTheGuard) {
    QuoteHarness h;  // no chat key: asking leaves the question in the box
    h.quote_from_transcript(0, 20);
    const QString before = h.box->plain_text();
    h.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(h.box->plain_text(), before + QStringLiteral("\n"));
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.box->plain_text(), before + QStringLiteral("\n"));
}

TEST(QuestionBox, NoKeyAsksWhileAnInputMethodComposes) {
    QuoteHarness h;  // no chat key: asking empties nothing, so a refused Return leaves it all
    h.box->setFocus();
    test::commit(h.box, QStringLiteral("怎么"));
    test::compose(h.box, QStringLiteral("huiying"));
    h.key(Qt::Key_Return, Qt::ShiftModifier);
    h.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(h.box->plain_text(), QStringLiteral("怎么"));
    test::commit(h.box, QStringLiteral("回应"));
    h.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(h.box->plain_text(), QStringLiteral("怎么回应\n"));
}

// The supervisor receives the whole passage, with the text an input method committed inside
// the token after it.
TEST(QuestionBox, TextCommittedInsideATokenLeavesThePassageWhole) {
    test::FakeChatServer server;
    server.reply_content(QStringLiteral("先共情。"));
    QuoteHarness h(test::settings_for(server.base_url()));
    const QString passage = h.quote_from_transcript(0, 20);
    h.put_cursor(h.only_quote().first + 3);
    test::commit(h.box, QStringLiteral("睡不好"));
    h.key(Qt::Key_Return);
    while (h.pool.run_all() + h.scheduler.run_posted() > 0) {
    }
    ASSERT_EQ(server.chat_requests().size(), 1u);
    const std::string prompt = server.last_request_json()["messages"][1]["content"].get<std::string>();
    EXPECT_NE(prompt.find((QStringLiteral("督导师问题：") + passage + QStringLiteral("睡不好")).toStdString()),
              std::string::npos)
        << prompt;
}
