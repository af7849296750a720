// Start-up to first paint: assembles the program exactly as main() does, shows the window and
// exits once the window has painted, printing the milliseconds since the process started.
// Run it under /usr/bin/time -v (peak RSS) next to a plain Tk window, e.g.
//   python3 -c "import tkinter; r=tkinter.Tk(); r.after(0, r.destroy); r.mainloop()"
// and compare the two in the same run. "--smaps" also prints /proc/self/smaps at that moment,
// to see which mappings make up the resident set.
#include "core/logging.h"
#include "ui/application.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the process was started, from /proc (Linux).
double ms_since_process_start() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double start_s = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - start_s) * 1000.0;
}

class FirstPaint : public QObject {
public:
    bool dump_maps = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, [this] {
                std::printf("first paint after %.1f ms\n", ms_since_process_start());
                if (dump_maps) {
                    // What the resident set is made of, for finding what to trim.
                    QFile smaps(QStringLiteral("/proc/self/smaps"));
                    if (smaps.open(QIODevice::ReadOnly)) {
                        const QByteArray all = smaps.readAll();
                        std::fwrite(all.constData(), 1, size_t(all.size()), stdout);
                    }
                }
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    tessomir::install_log_handler();
    tessomir::ui::prepare_application(app);
    tessomir::ui::AssembledApplication assembled(tessomir::ui::default_app_context(),
                                                 tessomir::make_qt_scheduler(), tessomir::make_thread_pool(3));
    FirstPaint first_paint;
    first_paint.dump_maps = argc > 1 && QByteArray(argv[1]) == "--smaps";
    assembled.window().installEventFilter(&first_paint);
    assembled.window().show();
    return app.exec();
}
