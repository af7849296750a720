// Program entry: UTF-8 standard streams, the Qt application named "Tessomir" (no organisation,
// so the per-user data lives in ~/.local/share/Tessomir), the log handler, then the window
// with its engine until the window is closed.
#include "core/logging.h"
#include "ui/application.h"
#include "ui/command_line.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

void use_utf8_streams() {
#ifdef Q_OS_WIN
    // A failure to switch is ignored: output then keeps the console's code page.
    SetConsoleOutputCP(CP_UTF8);
#else
    // Linux and macOS streams carry the program's UTF-8 bytes unchanged.
#endif
}

}  // namespace

int main(int argc, char** argv) {
    use_utf8_streams();
    if (const auto status = tessomir::ui::handle_command_line(argc, argv)) return *status;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    tessomir::install_log_handler();
    return tessomir::ui::run_application(app);
}
