#pragma once
// Start-up work that needs no application object, begun on a thread of its own before main()
// constructs the QApplication: the window icon's pictures are decoded and fontconfig reads its
// configuration and font caches while the application connects to the display.
#include <QImage>
#include <QList>
#include <thread>

namespace tessomir::ui {

class StartupPrefetch {
public:
    // On the thread that then constructs the QApplication.
    StartupPrefetch();
    ~StartupPrefetch();
    StartupPrefetch(const StartupPrefetch&) = delete;
    StartupPrefetch& operator=(const StartupPrefetch&) = delete;

    // The decoded icon pictures, once the thread has finished (waits for it).
    QList<QImage> take_icon_images();

private:
    void finish();

    QList<QImage> icon_images_;
    std::thread thread_;
};

}  // namespace tessomir::ui
