// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the model's replies: the summary parser and the analysis salvage cascade, on a
// well-formed reply, on one that needs the repairs, and on one that falls through to the end.
#include "core/json.h"
#include "services/json_salvage.h"
#include "services/summary_parser.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tessomir;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

const QString kSummaryReply = QStringLiteral(
    "来访者因工作压力长期失眠，核心困扰是害怕被同事否定；本轮情绪由紧张转为平稳，"
    "咨询师以共情和苏格拉底式提问引导其检验“我什么都做不好”的想法。\n"
    "{\"belief_intensity\": 6, \"defense_level\": 5, \"insight_gained\": true}");

const QString kFencedAnalysis = QStringLiteral(
    "```json\n{\"technique\": \"情感反映\", \"goal\": \"帮助来访者觉察情绪\", "
    "\"suggestion\": \"可以进一步澄清失眠与会议之间的联系\"}\n```");

const QString kRepairedAnalysis = QStringLiteral(
    "好的，分析如下：{technique: '开放式提问', highlight: '节奏从容', weakness: '共情略显模板化',"
    " suggestion: '用来访者自己的词复述感受',}");

const QString kHopelessAnalysis = QStringLiteral("抱歉，我无法按要求的格式回答这个问题。{ 这不是 JSON } 还有 { 另一段 }");

void BM_SummaryParser(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_summary_response(kSummaryReply));
    }
}
BENCHMARK(BM_SummaryParser);

void BM_SalvageFenced(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(extract_json_from_text(kFencedAnalysis));
    }
}
BENCHMARK(BM_SalvageFenced);

void BM_SalvageRepaired(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(extract_json_from_text(kRepairedAnalysis));
    }
}
BENCHMARK(BM_SalvageRepaired);

void BM_SalvageFallback(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(extract_json_from_text(kHopelessAnalysis));
    }
}
BENCHMARK(BM_SalvageFallback);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);  // the fallback path logs its warning on every iteration
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
