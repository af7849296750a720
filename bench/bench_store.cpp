// Loading and saving a large clients.json: 100 profiles x 20 rounds x 60 messages (about
// 58 MB), generated once into a temporary directory.
#include "core/file_io.h"
#include "core/json.h"
#include "core/records.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace tessomir;

constexpr int kProfiles = 100;
constexpr int kRounds = 20;
constexpr int kMessages = 60;

const QString kLine = QStringLiteral(
    "最近工作压力很大，晚上总是睡不着，脑子里一直在想白天开会时领导说的话，"
    "觉得自己做什么都不够好，同事们好像也在背后议论我，我不知道该怎么办才好。"
    "周末回家也静不下心来，和家人说话时总是走神，连最喜欢的事情都提不起兴趣。");

QByteArray generate_file() {
    Json profiles = Json::array();
    for (int p = 0; p < kProfiles; ++p) {
        ClientProfile profile;
        profile.name = QStringLiteral("来访者%1").arg(p);
        profile.age = 20 + p % 40;
        profile.scale_scores = Json{{"PHQ-9", p % 27}, {"GAD-7", p % 21}, {"PCL-5", p % 80}};
        for (int r = 1; r <= kRounds; ++r) {
            std::vector<SessionMessage> messages;
            messages.reserve(kMessages);
            for (int m = 0; m < kMessages; ++m) {
                messages.emplace_back(m % 2 ? QStringLiteral("来访者") : QStringLiteral("咨询师"),
                                      kLine + QString::number(m), nullptr,
                                      QStringLiteral("2026-03-01T10:%1:00.123456").arg(m, 2, 10, QLatin1Char('0')));
            }
            profile.add_session(Session(r, QStringLiteral("2026-03-01T11:00:00.000000"), std::move(messages),
                                        QStringLiteral("来访者讨论了工作压力与睡眠问题。"),
                                        Json{{"belief_intensity", 7}, {"defense_level", 6}, {"insight_gained", false}}));
        }
        profiles.push_back(profile.to_dict());
    }
    const std::string bytes = dump_pretty(profiles);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture() : path(dir.filePath(QStringLiteral("clients.json"))) {
        write_file_atomic(path, generate_file());
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ClientRepositoryLoad(benchmark::State& state) {
    const QString& path = fixture().path;
    for (auto _ : state) {
        ClientRepository store(path);
        benchmark::DoNotOptimize(store.count());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}

void BM_ClientRepositorySave(benchmark::State& state) {
    const QString& path = fixture().path;
    ClientRepository store(path);
    for (auto _ : state) {
        store.save();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

BENCHMARK(BM_ClientRepositoryLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientRepositorySave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
