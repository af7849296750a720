// One store load in a fresh process, for the figures a benchmark loop cannot give: the peak
// resident memory of loading, and a save whose bytes scripts/bench compares with its anchor's.
//   bench_store_peak [--tree] LOAD_PATH [SAVE_PATH]
// prints one JSON line: load_s, peak_kb after the load, save_s (when saving), peak_kb_end.
// --tree loads through the generic tree the store used before, for comparison.
#include "core/file_io.h"
#include "core/json.h"
#include "core/records.h"
#include "core/store_reader.h"
#include "core/store_writer.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peak_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool tree = args.removeAll(QStringLiteral("--tree")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_store_peak [--tree] LOAD_PATH [SAVE_PATH]\n");
        return 2;
    }
    using namespace tessomir;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::shared_ptr<ClientProfile>> records;
    if (tree) {
        const Json document = parse_json(read_file(args[0]));
        for (const auto& element : document) {
            records.push_back(std::make_shared<ClientProfile>(ClientProfile::from_dict(element)));
        }
    } else {
        ClientRepository store(args[0]);
        records = store.get_all();
    }
    const double load_s = double(timer.nsecsElapsed()) / 1e9;
    const long load_peak = peak_kb();
    std::printf("{\"profiles\": %zu, \"load_s\": %.6f, \"peak_kb\": %ld", records.size(), load_s, load_peak);
    if (args.size() > 1) {
        timer.restart();
        write_file_atomic(args[1], write_client_profiles(records));
        std::printf(", \"save_s\": %.6f", double(timer.nsecsElapsed()) / 1e9);
    }
    std::printf(", \"peak_kb_end\": %ld}\n", peak_kb());
    return 0;
}
