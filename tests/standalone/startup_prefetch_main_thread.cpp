// A program of its own (the test programs build their QApplication before any test): the
// start-up prefetch finishes its work, Qt objects included, before the QApplication exists, and
// the application still belongs to the thread that built it. Exits 0 when it does.
#include "ui/startup_prefetch.h"

#include <QApplication>
#include <QByteArray>
#include <cstdio>

namespace {

bool g_wrong_thread = false;

void record(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains(QStringLiteral("not created in the main() thread"))) g_wrong_thread = true;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(record);
    tessomir::ui::StartupPrefetch prefetch;
    const bool decoded = !prefetch.take_icon_images().isEmpty();   // the thread has finished
    QApplication app(argc, argv);
    if (!decoded) std::fprintf(stderr, "the prefetch decoded no icon\n");
    if (g_wrong_thread) std::fprintf(stderr, "the application was taken for another thread's\n");
    return decoded && !g_wrong_thread ? 0 : 1;
}
