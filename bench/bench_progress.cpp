// SPDX-License-Identifier: GPL-3.0-or-later
// The growth curve of a client with many saved rounds: the series alone, and the series with
// the whole chart window built and laid out offscreen (what opening the window costs).
#include "bench_main.h"
#include "core/progress_series.h"
#include "ui/application.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/progress_chart_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace tessomir;

// A profile of `rounds` rounds of 20 utterances, half of them the counsellor's, all analysed;
// every fifth round has no stored state, every seventh an insight.
ClientProfile profile_with(int rounds) {
    ClientProfile p;
    p.name = QStringLiteral("基准来访者");
    const char* techniques[] = {"共情", "开放式提问", "情感反映（共情）", "澄清", "总结", "苏格拉底式提问"};
    for (int r = 1; r <= rounds; ++r) {
        std::vector<SessionMessage> messages;
        for (int i = 0; i < 20; ++i) {
            const bool counselor = i % 2 == 0;
            Json analysis = nullptr;
            if (counselor) {
                analysis = Json{{"technique", techniques[(r + i) % 6]}, {"highlight", "节奏把握得好"},
                                {"weakness", i % 4 == 0 ? "问题略多" : ""}, {"suggestion", "多一些情感反映"}};
            }
            messages.emplace_back(counselor ? QStringLiteral("咨询师") : QStringLiteral("来访者"),
                                  QStringLiteral("第 %1 轮的第 %2 句话，内容稍长一些以接近真实的发言长度。").arg(r).arg(i),
                                  analysis, QStringLiteral("2025-03-01T09:00:00.000000"));
        }
        Json state = r % 5 == 0 ? Json::object()
                                : Json{{"belief_intensity", 10 - r % 9}, {"defense_level", 1 + r % 8},
                                       {"insight_gained", r % 7 == 0}};
        p.sessions.emplace_back(r, QStringLiteral("2025-03-01T09:00:00.000000"), std::move(messages),
                                QStringLiteral("摘要：来访者谈到工作压力和睡眠。"), std::move(state));
    }
    return p;
}

void BM_ProgressSeries(benchmark::State& state) {
    const ClientProfile profile = profile_with(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto points = progress_series(profile.sessions);
        benchmark::DoNotOptimize(points.data());
    }
}

void BM_OpenProgressWindow(benchmark::State& state) {
    const ClientProfile profile = profile_with(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ui::ProgressChartWindow window(nullptr, profile, {}, ui::standard_message_boxes());
        window.show();
        QApplication::processEvents();   // layout and first paint of the chart
        benchmark::DoNotOptimize(window.points().data());
    }
}

BENCHMARK(BM_ProgressSeries)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenProgressWindow)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tessomir::bench::run_widget_benchmarks(argc, argv);
}
