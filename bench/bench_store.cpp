// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a large clients.json: 100 profiles x 20 rounds x 60 messages (about
// 58 MB), generated once into a temporary directory, or the file given as --store=PATH
// (scripts/bench passes the stores its Python anchor generated). Beside the store itself: the
// generic tree it replaced (parse_json + from_dict, to_dict + dump_pretty) and nlohmann's SAX
// parser with a handler that does nothing, the floor under any SAX-based reader.
#include "bench_main.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/records.h"
#include "core/store_reader.h"
#include "core/store_writer.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QFile>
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

QString g_store_path;   // --store=PATH

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture() : path(dir.filePath(QStringLiteral("clients.json"))) {
        if (g_store_path.isEmpty()) {
            write_file_atomic(path, generate_file());
        } else {
            QFile::copy(g_store_path, path);
        }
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

// The reader the store used before: the whole document as a tree, then from_dict.
void BM_TreeLoad(benchmark::State& state) {
    const QString& path = fixture().path;
    for (auto _ : state) {
        const Json document = parse_json(read_file(path));
        std::vector<std::shared_ptr<ClientProfile>> records;
        for (const auto& element : document) {
            records.push_back(std::make_shared<ClientProfile>(ClientProfile::from_dict(element)));
        }
        benchmark::DoNotOptimize(records.size());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// nlohmann's SAX parser over the file with a handler that keeps nothing: what a SAX reader
// costs before it has built a single record.
void BM_SaxScanOnly(benchmark::State& state) {
    const QString& path = fixture().path;
    for (auto _ : state) {
        const QByteArray bytes = read_file(path);
        struct Nothing : nlohmann::json_sax<Json> {
            bool null() override { return true; }
            bool boolean(bool) override { return true; }
            bool number_integer(number_integer_t) override { return true; }
            bool number_unsigned(number_unsigned_t) override { return true; }
            bool number_float(number_float_t, const string_t&) override { return true; }
            bool string(string_t&) override { return true; }
            bool binary(binary_t&) override { return true; }
            bool start_object(std::size_t) override { return true; }
            bool key(string_t&) override { return true; }
            bool end_object() override { return true; }
            bool start_array(std::size_t) override { return true; }
            bool end_array() override { return true; }
            bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
                return false;
            }
        } handler;
        benchmark::DoNotOptimize(Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &handler));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_TreeSave(benchmark::State& state) {
    const QString& path = fixture().path;
    ClientRepository store(path);
    const auto records = store.get_all();
    for (auto _ : state) {
        Json document = Json::array();
        for (const auto& record : records) {
            document.push_back(record->to_dict());
        }
        const std::string bytes = dump_pretty(document);
        write_file_atomic(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// The save the store made before it streamed: the whole file built in one buffer, then written.
void BM_WholeBufferSave(benchmark::State& state) {
    const QString& path = fixture().path;
    ClientRepository store(path);
    const auto records = store.get_all();
    for (auto _ : state) {
        write_file_atomic(path, write_client_profiles(records));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// The save without the disk: records to bytes only, in one buffer.
void BM_WriterOnly(benchmark::State& state) {
    ClientRepository store(fixture().path);
    const auto records = store.get_all();
    for (auto _ : state) {
        benchmark::DoNotOptimize(write_client_profiles(records).size());
    }
}

// The save without the disk as the store makes it: chunks handed to a sink that keeps none.
void BM_WriterStreamed(benchmark::State& state) {
    ClientRepository store(fixture().path);
    const auto records = store.get_all();
    for (auto _ : state) {
        size_t total = 0;
        write_client_profiles(records, [&](const char*, size_t size) { total += size; });
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(fixture().path).size());
}

BENCHMARK(BM_ClientRepositoryLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientRepositorySave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaxScanOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeBufferSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriterOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriterStreamed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Our own flag, taken out before Google Benchmark reads the rest.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--store=")) {
            g_store_path = QString::fromLocal8Bit(arg.mid(8));
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            --i;
        }
    }
    return tessomir::bench::run_benchmarks(argc, argv);
}
