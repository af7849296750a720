// SPDX-License-Identifier: GPL-3.0-or-later
// One store load in a fresh process, for the figures a benchmark loop cannot give: the peak
// resident memory of loading, and a save whose bytes scripts/bench compares with its anchor's.
//   bench_store_peak [--tree] [--whole] LOAD_PATH [SAVE_PATH]
// prints one JSON line: load_s, peak_kb after the load, save_s and save_peak_kb (when saving:
// how far the resident memory rose above its level before the save), peak_kb_end, and free_s,
// the time to free the records (a benchmark loop's load includes it).
// --tree loads through the generic tree the store used before; --whole saves the way the store did before (the whole file in one buffer, then written), for
// comparison.
#include "core/file_io.h"
#include "core/json.h"
#include "core/records.h"
#include "core/store_writer.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peak_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A line "Name:   N kB" of /proc/self/status, or -1.
long status_kb(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Starts a new high-water mark of the resident memory (VmHWM) at its present level.
void reset_peak() {
    QFile clear_refs(QStringLiteral("/proc/self/clear_refs"));
    if (clear_refs.open(QIODevice::WriteOnly)) {
        clear_refs.write("5");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool tree = args.removeAll(QStringLiteral("--tree")) > 0;
    const bool whole = args.removeAll(QStringLiteral("--whole")) > 0;
    using namespace tessomir;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_store_peak [--tree] [--whole] LOAD_PATH [SAVE_PATH]\n");
        return 2;
    }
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
        reset_peak();
        const long before = status_kb("VmRSS");
        timer.restart();
        if (whole) {
            write_file_atomic(args[1], write_client_profiles(records));
        } else {
            write_client_profiles_file(args[1], records);
        }
        const double save_s = double(timer.nsecsElapsed()) / 1e9;
        std::printf(", \"save_s\": %.6f, \"save_peak_kb\": %ld", save_s, status_kb("VmHWM") - before);
    }
    // The save started a new high-water mark: the process's peak is the larger of the two.
    std::printf(", \"peak_kb_end\": %ld", std::max(load_peak, peak_kb()));
    timer.restart();
    records.clear();
    std::printf(", \"free_s\": %.6f}\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
