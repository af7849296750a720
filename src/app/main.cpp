// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: UTF-8 standard streams, the Qt application named "Tessomir" (no organisation,
// so the per-user data lives in ~/.local/share/Tessomir), the log handler, then the window
// with its engine until the window is closed.
#include "console.h"
#include "core/instance_lock.h"
#include "core/leftover_saves.h"
#include "core/logging.h"
#include "core/paths.h"
#include "ui/application.h"
#include "ui/command_line.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace {

// A second copy on the same data directory would overwrite the first one's stores: it says
// so and ends before it touches any file.
int refuse_second_copy(const QString& data_dir) {
    const QString text = QStringLiteral("Tessomir 已在运行\n数据目录: %1").arg(QDir::toNativeSeparators(data_dir));
    qWarning().noquote() << text;
    QMessageBox::information(nullptr, QStringLiteral("Tessomir"), text);
    return 1;
}

// A data directory where no lock file can be made: the program cannot keep anything there.
int refuse_unwritable(const QString& data_dir, const QString& reason) {
    const QString text = QStringLiteral("数据目录不可写: %1\n%2").arg(QDir::toNativeSeparators(data_dir), reason);
    qWarning().noquote() << text;
    QMessageBox::warning(nullptr, QStringLiteral("Tessomir"), text);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    tessomir::prepare_console();
    if (const auto status = tessomir::ui::handle_command_line(argc, argv)) return *status;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    tessomir::install_log_handler();
    const QString data_dir = tessomir::data_directory();
    tessomir::InstanceLock lock(data_dir);
    if (!lock.try_lock()) {
        if (lock.failure() == tessomir::InstanceLock::Failure::Unwritable) {
            return refuse_unwritable(data_dir, lock.failure_reason());
        }
        return refuse_second_copy(data_dir);
    }
    tessomir::remove_leftover_saves(data_dir);   // only while the lock is ours
    return tessomir::ui::run_application(app);
}
