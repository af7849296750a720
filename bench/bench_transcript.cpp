// Drawing the transcript and the supervisor pane: a full re-render of 500 and 2000 cards, one
// appended transcript card, one appended supervisor card, and the redraw after an analysis.
// Every figure includes the layout of the whole text and a repaint of the viewport, on the
// offscreen platform, in a window of the main window's transcript size.
#include "core/constants.h"
#include "core/conversation.h"
#include "core/json.h"
#include "ui/application.h"
#include "ui/supervisor_view.h"
#include "ui/transcript_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

using namespace tessomir;
using namespace tessomir::ui;

const QString kClientLine = QStringLiteral("最近工作压力很大，晚上总是睡不着，觉得自己做什么都不够好。");
const QString kCounselorLine = QStringLiteral(
    "听起来这段时间你承受了很多。能多说说那些睡不着的夜晚，你脑子里通常在想些什么吗？"
    "我们可以一起看看这些想法是怎么影响你的情绪和身体的。");

// A client-role conversation of `cards` visible cards: the system prompt, the welcome line,
// then alternating client and counsellor entries; every fourth counsellor entry is analysed.
QList<ConversationMessage> conversation(int cards) {
    QList<ConversationMessage> messages;
    messages.append({QStringLiteral("system"), QStringLiteral("prompt"), Json(), QStringLiteral("2026-05-01T10:00:00.000000")});
    messages.append({QStringLiteral("system_display"), QStringLiteral("欢迎来到咨询室。"), Json(), QStringLiteral("2026-05-01T10:00:00.000000")});
    for (int i = 1; i < cards; ++i) {
        const bool counselor = i % 2 == 0;
        Json analysis = Json("");
        if (counselor && i % 8 == 0) {
            analysis = Json{{"technique", "开放式提问"}, {"goal", "鼓励来访者展开叙述"},
                            {"suggestion", "可以再多一些情感反映"}};
        }
        messages.append({counselor ? QStringLiteral("assistant") : QStringLiteral("user"),
                         (counselor ? kCounselorLine : kClientLine) + QString::number(i), analysis,
                         QStringLiteral("2026-05-01T10:%1:00.000000").arg(i % 60, 2, 10, QLatin1Char('0'))});
    }
    return messages;
}

void finish_drawing(QTextEdit& view) {
    view.document()->documentLayout()->documentSize();
    view.viewport()->repaint();
}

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
BENCHMARK(BM_AppendSupervisorCard)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedrawAfterAnalysis)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    tessomir::ui::prepare_application(app);  // the program's fonts and style sheet
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
