// SPDX-License-Identifier: GPL-3.0-or-later
// Start to first paint of the real program: the same assembly as main() (application set-up,
// window, engine with its start-up sequence; the stores load on the worker pool meanwhile).
// Once the main window's first paint has been handled it prints one JSON line: first_paint_s
// since main() began, the peak resident memory then, and stores_loaded_s, the time at which the
// loaded stores were applied (null when they had not been yet). In that case a second line
// {"stores_loaded_s": …, "peak_kb": …} follows when they are, and the program quits after the
// last line. scripts/bench measures the wall time around the whole process to the first line.
// "--smaps" also prints /proc/self/smaps at first paint, to see what the resident set is made of;
// "--phases" prints to stderr the milliseconds each step of the assembly took.
#include "core/logging.h"
#include "engine/scheduler.h"
#include "ui/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>
#include <ctime>

namespace {

QElapsedTimer g_since_main;
double g_stores_loaded_s = -1;   // not yet
bool g_painted = false;

double seconds_since_main() { return double(g_since_main.nsecsElapsed()) / 1e9; }

long peak_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// CPU time of the main thread, to tell computing from waiting in --phases.
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

[[noreturn]] void quit() {
    std::fflush(stdout);
    std::_Exit(0);   // no teardown: the figures are the start, not the exit
}

// The engine's hook: the loaded stores have just been applied.
void on_stores_loaded() {
    g_stores_loaded_s = seconds_since_main();
    if (g_painted) {
        std::printf("{\"stores_loaded_s\": %.6f, \"peak_kb\": %ld}\n", g_stores_loaded_s, peak_kb());
        quit();
    }
}

// Sees the first paint event of the main window or any of its children, and quits after it
// has been handled (the queued call runs once the paint has returned).
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, bool dump_maps) : window_(window), dump_maps_(dump_maps) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == window_ || window_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            seen_ = true;
            QTimer::singleShot(0, [dump_maps = dump_maps_] {
                const double painted_s = seconds_since_main();
                const QByteArray loaded = g_stores_loaded_s < 0 ? QByteArray("null")
                                                                : QByteArray::number(g_stores_loaded_s, 'f', 6);
                std::printf("{\"first_paint_s\": %.6f, \"peak_kb\": %ld, \"stores_loaded_s\": %s}\n", painted_s,
                            peak_kb(), loaded.constData());
                if (dump_maps) {
                    QFile smaps(QStringLiteral("/proc/self/smaps"));
                    if (smaps.open(QIODevice::ReadOnly)) {
                        const QByteArray all = smaps.readAll();
                        std::fwrite(all.constData(), 1, size_t(all.size()), stdout);
                    }
                }
                std::fflush(stdout);
                g_painted = true;
                if (g_stores_loaded_s >= 0) quit();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool dump_maps_;
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace tessomir;
    g_since_main.start();
    const QByteArray option = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool phases = option == "--phases";
    qint64 last_ns = 0;
    double last_cpu_ms = 0;
    auto phase = [&](const char* name) {
        const qint64 now = g_since_main.nsecsElapsed();
        const double cpu_ms = thread_cpu_ms();
        if (phases)
            std::fprintf(stderr, "%-22s %7.2f ms (cpu %.2f ms)\n", name, double(now - last_ns) / 1e6,
                         cpu_ms - last_cpu_ms);
        last_ns = now;
        last_cpu_ms = cpu_ms;
    };
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    phase("QApplication");
    install_log_handler();
    ui::prepare_application(app);
    phase("prepare_application");
    AppContext context = ui::default_app_context();
    context.on_stores_loaded = on_stores_loaded;
    ui::AssembledApplication assembled(std::move(context), make_qt_scheduler(), make_thread_pool(3));
    phase("window and engine");
    FirstPaint watcher(&assembled.window(), option == "--smaps");
    app.installEventFilter(&watcher);
    assembled.window().show();
    phase("show");
    return app.exec();
}
