// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript's full redraw at 500, 2000 and 8000 cards, the sizes scripts/bench sets beside
// its Tk anchor, on the conversation bench_transcript draws. With --dump-cards=N PATH it writes
// that conversation's first N cards as runs with tags, and the tag styles, as JSON: the Tk
// anchor draws exactly these, so both toolkits draw the same text with the same tags.
#include "bench_main.h"
#include "core/constants.h"
#include "bench_conversation.h"
#include "core/conversation.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "ui/application.h"
#include "ui/card_rules.h"
#include "ui/theme.h"
#include "ui/transcript_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace tessomir;
using namespace tessomir::ui;

using bench::conversation;
using bench::kClientLine;
using bench::kCounselorLine;

using bench::finish_drawing;

// The view is shown and its first events are handled before the loop, and the conversation is
// built once, so the timings hold only the redraw, the scrolls and the paint.
void BM_FullDraw(benchmark::State& state) {
    TranscriptView view;
    view.resize(1190, 500);
    view.show();
    QCoreApplication::processEvents();
    const auto messages = conversation(int(state.range(0)));
    for (auto _ : state) {
        view.refresh_display(messages, Role::CLIENT, {}, false);
        // Scrolls still waiting after the redraw are carried out here, so their cost falls inside
        // the timed round and not in the next one.
        view.flush_pending_scrolls();
        finish_drawing(view);
    }
}

BENCHMARK(BM_FullDraw)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(3)->ReportAggregatesOnly(true);

// Turns one tag style into JSON, with Tk's names for the margin and spacing options. A property
// the style doesn't set gets no key, so the reader can tell unset from a set value.
Json style_json(const TagStyle& s) {
    Json out = Json::object();
    if (s.foreground) out["foreground"] = to_std(s.foreground->name());
    if (s.background) out["background"] = to_std(s.background->name());
    if (s.font_families) {
        Json families = Json::array();
        for (const auto& f : *s.font_families) families.push_back(to_std(f));
        out["font_families"] = families;
    }
    if (s.font_size) out["font_size"] = *s.font_size;
    // The test is for presence, not for truth: a style that sets bold to false still writes
    // "bold": false.
    if (s.bold) out["bold"] = *s.bold;
    if (s.left_margin_first) out["lmargin1"] = *s.left_margin_first;
    if (s.left_margin_wrapped) out["lmargin2"] = *s.left_margin_wrapped;
    if (s.right_margin) out["rmargin"] = *s.right_margin;
    if (s.spacing_above) out["spacing1"] = *s.spacing_above;
    if (s.spacing_below) out["spacing3"] = *s.spacing_below;
    return out;
}

// Writes the styles and cards of the generated conversation to path as one JSON document. System
// messages get no card, so the list can be shorter than the conversation.
int dump_cards(int cards, const QString& path) {
    const auto messages = conversation(cards);
    Json styles = Json::object();
    const auto table = cards::transcript_tag_styles(Theme::FONT_SIZE_CHAT);
    // card_bg lies under every other tag: first in the list, lowest priority.
    styles[to_std(cards::tag::CARD_BG)] = style_json(table.value(cards::tag::CARD_BG));
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.key() != cards::tag::CARD_BG) styles[to_std(it.key())] = style_json(it.value());
    }
    Json list = Json::array();
    // The index counts skipped system messages too, because the icon tag and the card are both
    // built from the message's own position.
    for (int i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        if (m.role == QLatin1String("system")) continue;
        if (is_counselor_message(Role::CLIENT, m.role)) {
            // Icon tags are named per message, so the shared table can't supply them; each
            // counsellor message adds its own entry.
            styles[to_std(cards::icon_tag(i))] = style_json(cards::icon_tag_style(cards::ICON_NOT_ANALYSED));
        }
        Json card = Json::array();
        for (const auto& run : cards::transcript_card(
                 {Role::CLIENT, m.role, m.content, m.analysis, i, cards::fmt_timestamp(m.timestamp, QDateTime())})) {
            Json tags = Json::array();
            for (const auto& t : run.tags) tags.push_back(to_std(t));
            // A run is a pair read by position: its text, then the array of its tag names.
            card.push_back(Json::array({to_std(run.text), tags}));
        }
        list.push_back(card);
    }
    // Width and height repeat the view size in BM_FullDraw; change them together, or the two
    // toolkits wrap the text at different widths.
    const Json document = {{"width", 1190}, {"height", 500}, {"font_family", "Noto Sans CJK SC"},
                           {"font_size", Theme::FONT_SIZE_CHAT}, {"background", to_std(Theme::COLOR_BG)},
                           {"styles", styles}, {"cards", list}};
    write_file_atomic(path, QByteArray::fromStdString(document.dump()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]).startsWith("--dump-cards=")) {
        // This path opens no window, so a core application is enough.
        QCoreApplication app(argc, argv);
        // The prefix is 13 characters long, so "--dump-cards=500" leaves "500"; text that isn't a
        // number becomes 0.
        return dump_cards(QByteArray(argv[1]).mid(13).toInt(), QString::fromLocal8Bit(argv[2]));
    }
    return tessomir::bench::run_widget_benchmarks(argc, argv);
}
