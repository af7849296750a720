#include "ui/startup_prefetch.h"

#include "ui/application.h"

#include <fontconfig/fontconfig.h>
#include <utility>

namespace tessomir::ui {

StartupPrefetch::StartupPrefetch()
    : thread_([this] {
          icon_images_ = application_icon_images();
          // The process-wide configuration Qt's font database then finds loaded.
          FcInit();
      }) {}

StartupPrefetch::~StartupPrefetch() { finish(); }

void StartupPrefetch::finish() {
    if (thread_.joinable()) thread_.join();
}

QList<QImage> StartupPrefetch::take_icon_images() {
    finish();
    return std::exchange(icon_images_, {});
}

}  // namespace tessomir::ui
