// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/credential_seal.h"

#include "core/error.h"
#include "core/unreadable_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessomir::credential_seal {
namespace {

void ensure_sodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw Error(QStringLiteral("无法初始化加密库"));
    }
}

// Holds the key and wipes it when done.
struct Key {
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    Key() { sodium_memzero(bytes, sizeof bytes); }
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

QString errno_text() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

enum class KeyFile { missing, valid, unusable };

// Reads an existing key file. A file of the wrong size (empty, cut short, too long) is
// unusable: nothing it protected can be opened again. A file that cannot be opened throws.
KeyFile read_key(const QString& path, Key& key) {
    QFile file(path);
    if (!file.exists()) {
        return KeyFile::missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("无法读取密钥文件: %1").arg(file.errorString()));
    }
    QByteArray bytes = file.read(crypto_secretbox_KEYBYTES + 1);
    const bool valid = bytes.size() == static_cast<qsizetype>(crypto_secretbox_KEYBYTES);
    if (valid) {
        std::memcpy(key.bytes, bytes.constData(), sizeof key.bytes);
    }
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return valid ? KeyFile::valid : KeyFile::unusable;
}

// An unusable key file is moved aside like an unreadable store, so a new key can be made
// and the old bytes are still there for whoever wants to look at them.
void move_aside(const QString& path) {
    const QString target = unreadable_copy_name(path);
    if (!QFile::rename(path, target)) {
        throw Error(QStringLiteral("密钥文件无效，且无法移到 %1").arg(target));
    }
}

// Creates the key file atomically: the key is written to a private (0600) temporary file
// that is then linked to the final name, so no reader ever sees a partial key and a key
// created meanwhile by another copy of the program is never replaced.
void create_key(const QString& path, Key& key) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        throw Error(QStringLiteral("无法创建目录 %1").arg(info.absolutePath()));
    }
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    randombytes_buf(key.bytes, sizeof key.bytes);

    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        throw Error(QStringLiteral("无法创建密钥文件: %1").arg(errno_text()));
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const bool written = ::write(fd, key.bytes, sizeof key.bytes) ==
                             static_cast<ssize_t>(sizeof key.bytes) &&
                         ::fsync(fd) == 0;
    const QString write_error = errno_text();
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        throw Error(QStringLiteral("无法写入密钥文件: %1").arg(write_error));
    }
    const int linked = ::link(temp.constData(), QFile::encodeName(path).constData());
    const int link_errno = errno;
    ::unlink(temp.constData());
    if (linked != 0) {
        if (link_errno == EEXIST && read_key(path, key) == KeyFile::valid) {
            return;
        }
        errno = link_errno;
        throw Error(QStringLiteral("无法创建密钥文件: %1").arg(errno_text()));
    }
}

}  // namespace

QString prefix() { return QStringLiteral("sbx1:"); }

// nonce || ciphertext, with the key of `key_file` (made on first use).
QByteArray seal(const QString& key_file, const QByteArray& plain) {
    ensure_sodium();
    Key key;
    const KeyFile state = read_key(key_file, key);
    if (state == KeyFile::unusable) {
        move_aside(key_file);
    }
    if (state != KeyFile::valid) {
        create_key(key_file, key);
    }
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                          plain.size(),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key.bytes);
    return sealed;
}

std::optional<QByteArray> open(const QString& key_file, const QByteArray& sealed) {
    constexpr auto overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < static_cast<qsizetype>(overhead)) {
        return std::nullopt;
    }
    try {
        ensure_sodium();
        Key key;
        if (read_key(key_file, key) != KeyFile::valid) {
            return std::nullopt;
        }
        const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
        QByteArray plain(sealed.size() - static_cast<qsizetype>(overhead), '\0');
        if (crypto_secretbox_open_easy(
                reinterpret_cast<unsigned char*>(plain.data()),
                nonce + crypto_secretbox_NONCEBYTES,
                static_cast<unsigned long long>(sealed.size()) - crypto_secretbox_NONCEBYTES,
                nonce, key.bytes) != 0) {
            return std::nullopt;
        }
        return plain;
    } catch (const Error&) {
        return std::nullopt;
    }
}

void wipe(QByteArray& bytes) {
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
}

}  // namespace tessomir::credential_seal
