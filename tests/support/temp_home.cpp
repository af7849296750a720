// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_home.h"

#include "support/platform_traits.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace tessomir::test {

// Swaps HOME for a fresh temporary directory in the constructor and undoes that in the destructor;
// the other methods build paths from that directory, and write and read both go through file().
// HOME belongs to the whole process, so objects whose lives overlap must end in reverse order.
TempHome::TempHome() {
    // Thrown before HOME is touched, since the destructor does not run after a constructor that
    // throws.
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary home directory");
    }
    // qgetenv gives an empty array for an unset HOME and for an empty one; this flag tells the
    // destructor which to bring back.
    had_home_ = qEnvironmentVariableIsSet("HOME");
    old_home_ = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir_.path()));
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    forget_test_config_location();
}

TempHome::~TempHome() {
    forget_test_config_location();
    if (had_home_) {
        qputenv("HOME", old_home_);
    } else {
        qunsetenv("HOME");
    }
}

QString TempHome::home() const {
    return dir_.path();
}

QString TempHome::data_dir() const {
    return dir_.filePath(QStringLiteral("data"));
}

QString TempHome::key_file() const {
    return dir_.filePath(QStringLiteral("config/secret.key"));
}

QString TempHome::file(const QString& name) const {
    return QDir(data_dir()).filePath(name);
}

QString TempHome::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write test file " + path.toStdString());
    }
    return path;
}

QByteArray TempHome::read(const QString& name) const {
    QFile in(file(name));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return in.readAll();
}

}  // namespace tessomir::test
