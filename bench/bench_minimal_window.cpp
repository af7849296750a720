// SPDX-License-Identifier: GPL-3.0-or-later
// The floor under the program's start: the smallest Qt Widgets program with a window like the
// program's (a label and a button in the window's CJK face, the anchor's window size), linked
// with nothing of ours. It prints, once its first paint has been handled, the same JSON line as
// bench_startup ({"first_paint_s": …, "peak_kb": …}); scripts/bench times it to that line, in
// turns with the program and the plain Tk window.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

QElapsedTimer g_since_main;

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (reported_) return;
        reported_ = true;
        QTimer::singleShot(0, [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("{\"first_paint_s\": %.6f, \"peak_kb\": %ld}\n",
                        double(g_since_main.nsecsElapsed()) / 1e9, usage.ru_maxrss);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    g_since_main.start();
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    Window window;
    window.resize(1190, 700);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("心理咨询训练")));
    layout->addWidget(new QPushButton(QStringLiteral("开始咨询")));
    window.show();
    return app.exec();
}
