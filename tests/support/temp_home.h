// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary home directory for a test: HOME points at it while the object lives (the old
// value comes back on destruction). It offers a data directory and a key-file path inside it,
// so stores, settings and the daily log never touch the real user's files.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tessomir::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString home() const;        // the temporary HOME
    QString data_dir() const;    // home()/data, created
    QString key_file() const;    // home()/config/secret.key (not created)
    // A path inside data_dir().
    QString file(const QString& name) const;
    // Writes bytes to file(name) and returns the path.
    QString write(const QString& name, const QByteArray& bytes) const;
    // The bytes of file(name); empty when it cannot be read.
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
    bool had_home_ = false;
    QByteArray old_home_;
};

}  // namespace tessomir::test
