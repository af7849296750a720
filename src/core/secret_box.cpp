#include "core/secret_box.h"

#include "core/qt_strings.h"
#include "core/unreadable_copy.h"
#include "core/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#else
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessomir {
namespace {

const QString kSecretboxPrefix = QStringLiteral("sbx1:");
const QString kDpapiPrefix = QStringLiteral("dpapi:");

std::optional<QByteArray> decode_base64(const QString& text) {
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return *result;
}

#ifdef Q_OS_WIN

QByteArray dpapi_protect(const QByteArray& plain) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.constData()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Tessomir", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
        throw Error(QStringLiteral("无法保护凭据 (错误 %1)").arg(GetLastError()));
    }
    QByteArray blob(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return blob;
}

std::optional<QByteArray> dpapi_unprotect(const QByteArray& blob) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(blob.constData()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return std::nullopt;
    }
    QByteArray plain(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

#else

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

#endif

}  // namespace

SecretBox::SecretBox(QString key_file) : key_file_(std::move(key_file)) {}

QString SecretBox::default_key_file() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("secret.key"));
}

bool SecretBox::is_protected(const QString& stored) {
    return stored.startsWith(kSecretboxPrefix) || stored.startsWith(kDpapiPrefix);
}

QString SecretBox::protect(const QString& plain) {
    if (plain.isEmpty()) {
        return {};
    }
    QByteArray bytes = plain.toUtf8();
#ifdef Q_OS_WIN
    const QByteArray blob = dpapi_protect(bytes);
    SecureZeroMemory(bytes.data(), static_cast<SIZE_T>(bytes.size()));
    return kDpapiPrefix + QString::fromLatin1(blob.toBase64());
#else
    ensure_sodium();
    Key key;
    const KeyFile state = read_key(key_file_, key);
    if (state == KeyFile::unusable) {
        move_aside(key_file_);
    }
    if (state != KeyFile::valid) {
        create_key(key_file_, key);
    }
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                          bytes.size(),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(bytes.constData()),
                          static_cast<unsigned long long>(bytes.size()), nonce, key.bytes);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return kSecretboxPrefix + QString::fromLatin1(sealed.toBase64());
#endif
}

std::optional<QString> SecretBox::unprotect(const QString& stored) {
    if (stored.startsWith(kSecretboxPrefix)) {
#ifdef Q_OS_WIN
        return std::nullopt;
#else
        const auto sealed = decode_base64(stored.mid(kSecretboxPrefix.size()));
        constexpr auto overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
        if (!sealed || sealed->size() < static_cast<qsizetype>(overhead)) {
            return std::nullopt;
        }
        try {
            ensure_sodium();
            Key key;
            if (read_key(key_file_, key) != KeyFile::valid) {
                return std::nullopt;
            }
            const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->constData());
            QByteArray plain(sealed->size() - static_cast<qsizetype>(overhead), '\0');
            if (crypto_secretbox_open_easy(
                    reinterpret_cast<unsigned char*>(plain.data()),
                    nonce + crypto_secretbox_NONCEBYTES,
                    static_cast<unsigned long long>(sealed->size()) - crypto_secretbox_NONCEBYTES,
                    nonce, key.bytes) != 0) {
                return std::nullopt;
            }
            QString text = to_qstring(std::string_view(plain.constData(), static_cast<size_t>(plain.size())));
            sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
            return text;
        } catch (const Error&) {
            return std::nullopt;
        }
#endif
    }
    if (stored.startsWith(kDpapiPrefix)) {
#ifdef Q_OS_WIN
        const auto blob = decode_base64(stored.mid(kDpapiPrefix.size()));
        if (!blob) {
            return std::nullopt;
        }
        auto plain = dpapi_unprotect(*blob);
        if (!plain) {
            return std::nullopt;
        }
        QString text = to_qstring(std::string_view(plain->constData(), static_cast<size_t>(plain->size())));
        SecureZeroMemory(plain->data(), static_cast<SIZE_T>(plain->size()));
        return text;
#else
        return std::nullopt;
#endif
    }
    return stored;   // a legacy clear value
}

}  // namespace tessomir
