// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the transcript and the supervisor pane: a full re-render of 500 and 2000 cards, one
// appended transcript card (forced full repaint, and as the event loop paints it), one appended supervisor card, and the redraw after an analysis
// next to the in-place update of the analysed card that replaces it, and the text layout's own
// cost of a mid-transcript edit (the floor under the in-place update).
// Every figure but that floor includes the layout of the whole text and a repaint of the
// viewport, on the offscreen platform, in a window of the main window's transcript size.
#include "bench_main.h"
#include "core/constants.h"
#include "bench_conversation.h"
#include "core/conversation.h"
#include "core/json.h"
#include "ui/application.h"
#include "ui/supervisor_view.h"
#include "ui/transcript_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <benchmark/benchmark.h>

namespace {

using namespace tessomir;
using namespace tessomir::ui;

using bench::conversation;
using bench::kClientLine;
using bench::kCounselorLine;

using bench::finish_drawing;

struct Transcript {
    Transcript() {
        view.resize(1190, 500);
        view.show();
        QCoreApplication::processEvents();
    }
    TranscriptView view;
};

void BM_RefreshDisplay(benchmark::State& state) {
    Transcript t;
    const auto messages = conversation(int(state.range(0)));
    for (auto _ : state) {
        t.view.refresh_display(messages, Role::CLIENT, {}, false);
        t.view.flush_pending_scrolls();
        finish_drawing(t.view);
    }
    state.SetLabel(std::to_string(t.view.end_position()) + " characters");
}

void BM_AppendCard(benchmark::State& state) {
    Transcript t;
    const int base = int(state.range(0));
    auto messages = conversation(base);
    t.view.refresh_display(messages, Role::CLIENT, {}, false);
    finish_drawing(t.view);
    int index = int(messages.size());
    for (auto _ : state) {
        if (index > base + 200) {  // keep the transcript near its nominal size
            state.PauseTiming();
            t.view.refresh_display(messages, Role::CLIENT, {}, false);
            finish_drawing(t.view);
            index = int(messages.size());
            state.ResumeTiming();
        }
        t.view.append_card(Role::CLIENT, QStringLiteral("assistant"), kCounselorLine, Json(""), index++, false);
        finish_drawing(t.view);
    }
}

void BM_RedrawAfterAnalysis(benchmark::State& state) {
    Transcript t;
    auto messages = conversation(int(state.range(0)));
    t.view.refresh_display(messages, Role::CLIENT, {}, false);
    t.view.flush_pending_scrolls();
    // The trainee is reading the middle of the conversation when an analysis comes back.
    const int analysed = int(messages.size()) / 2 | 1;
    t.view.verticalScrollBar()->setValue(t.view.verticalScrollBar()->maximum() / 2);
    const Json result = {{"technique", "共情"}, {"goal", "建立信任"}, {"suggestion", "继续"}};
    for (auto _ : state) {
        messages[analysed].analysis = result;
        t.view.refresh_display(messages, Role::CLIENT, {}, true);
        t.view.scroll_to_icon_and_below(analysed, 6);
        t.view.flush_pending_scrolls();
        finish_drawing(t.view);
    }
}

// One appended card as the event loop shows it: the scroll to the end and the paint of what
// changed, not a forced repaint of the whole view. The second argument 0 runs the old way (a
// viewport the toolkit erases before each paint, so a scroll repaints all of it).
void BM_AppendCardShown(benchmark::State& state) {
    Transcript t;
    t.view.viewport()->setAttribute(Qt::WA_OpaquePaintEvent, state.range(1) != 0);
    const int base = int(state.range(0));
    auto messages = conversation(base);
    t.view.refresh_display(messages, Role::CLIENT, {}, false);
    finish_drawing(t.view);
    QCoreApplication::processEvents();
    int index = int(messages.size());
    for (auto _ : state) {
        if (index > base + 200) {
            state.PauseTiming();
            t.view.refresh_display(messages, Role::CLIENT, {}, false);
            finish_drawing(t.view);
            QCoreApplication::processEvents();
            index = int(messages.size());
            state.ResumeTiming();
        }
        t.view.append_card(Role::CLIENT, QStringLiteral("assistant"), kCounselorLine, Json(""), index++, false);
        QCoreApplication::processEvents();
    }
}

// The same moment, with only the analysed card changed in place.
void BM_AnalysisInPlace(benchmark::State& state) {
    Transcript t;
    auto messages = conversation(int(state.range(0)));
    t.view.refresh_display(messages, Role::CLIENT, {}, false);
    t.view.flush_pending_scrolls();
    t.view.verticalScrollBar()->setValue(t.view.verticalScrollBar()->maximum() / 2);
    finish_drawing(t.view);
    // Each round analyses the next counsellor entry from the middle on (entries with a result
    // already would only swap their lines); the transcript is drawn again, untimed, when the
    // supply runs out.
    const int first = int(messages.size()) / 2 | 1;
    int analysed = first;
    const Json result = {{"technique", "共情"}, {"goal", "建立信任"}, {"suggestion", "继续"}};
    for (auto _ : state) {
        if (analysed >= int(messages.size())) {
            state.PauseTiming();
            messages = conversation(int(state.range(0)));
            t.view.refresh_display(messages, Role::CLIENT, {}, false);
            t.view.flush_pending_scrolls();
            t.view.verticalScrollBar()->setValue(t.view.verticalScrollBar()->maximum() / 2);
            finish_drawing(t.view);
            analysed = first;
            state.ResumeTiming();
        }
        messages[analysed].analysis = result;
        t.view.apply_analysis_in_place(analysed, messages[analysed], Role::CLIENT, false);
        t.view.scroll_to_icon_and_below(analysed, 6);
        t.view.flush_pending_scrolls();
        finish_drawing(t.view);
        analysed += 2;
    }
}

// What any edit that changes the height of a card in the middle costs the text layout itself:
// one line inserted at the middle of the same transcript with a bare cursor (no tags, no
// scroll, no paint), taken out again untimed. The layout moves every block after the edit,
// so this grows with the cards below it; BM_AnalysisInPlace cannot be cheaper than this.
void BM_MiddleLineLayoutFloor(benchmark::State& state) {
    Transcript t;
    const auto messages = conversation(int(state.range(0)));
    t.view.refresh_display(messages, Role::CLIENT, {}, false);
    t.view.flush_pending_scrolls();
    t.view.verticalScrollBar()->setValue(t.view.verticalScrollBar()->maximum() / 2);
    finish_drawing(t.view);
    const int middle = t.view.end_position() / 2;
    const QString line = QStringLiteral("x\n");
    for (auto _ : state) {
        QTextCursor cursor(t.view.document());
        cursor.setPosition(middle);
        cursor.insertText(line);
        state.PauseTiming();
        cursor.setPosition(middle);
        cursor.setPosition(middle + int(line.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(t.view.document()->blockCount()) + " blocks");
}

void BM_AppendSupervisorCard(benchmark::State& state) {
    SupervisorView view;
    view.resize(290, 300);
    view.show();
    const int base = int(state.range(0));
    int serial = 0;
    auto fill = [&] {
        view.clear_supervisor();
        for (int i = 0; i < base; ++i) {
            view.add_suggestion_card(kCounselorLine + QString::number(serial++));
        }
        finish_drawing(view);
    };
    fill();
    int appended = 0;
    for (auto _ : state) {
        if (++appended > 200) {
            state.PauseTiming();
            fill();
            appended = 1;
            state.ResumeTiming();
        }
        view.add_suggestion_card(kCounselorLine + QString::number(serial++));
        finish_drawing(view);
    }
}

BENCHMARK(BM_RefreshDisplay)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendCard)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendCardShown)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendSupervisorCard)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawAfterAnalysis)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalysisInPlace)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MiddleLineLayoutFloor)->Arg(500)->Arg(2000)->Arg(8000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tessomir::bench::run_widget_benchmarks(argc, argv);
}
