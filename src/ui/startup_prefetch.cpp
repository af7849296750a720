#include "ui/startup_prefetch.h"

#include "ui/application.h"

#include <QThread>
#include <fontconfig/fontconfig.h>
#include <utility>

namespace tessomir::ui {

StartupPrefetch::StartupPrefetch() {
    // Qt takes the first thread that asks for its per-thread data as the main thread, and the
    // prefetch creates Qt objects (a QFile) before the QApplication exists: this thread asks
    // first. Otherwise, now and then, the application would belong to the prefetch thread.
    QThread::currentThread();
    thread_ = std::thread([this] {
        icon_images_ = application_icon_images();
        // The process-wide configuration Qt's font database then finds loaded.
        FcInit();
    });
}

StartupPrefetch::~StartupPrefetch() { finish(); }

void StartupPrefetch::finish() {
    if (thread_.joinable()) thread_.join();
}

QList<QImage> StartupPrefetch::take_icon_images() {
    finish();
    return std::exchange(icon_images_, {});
}

}  // namespace tessomir::ui
