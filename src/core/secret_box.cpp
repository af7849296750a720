// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret_box.h"

#include "core/credential_seal.h"
#include "core/qt_strings.h"

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>

namespace tessomir {
namespace {

// Both platforms' prefixes are known everywhere: a value the other platform sealed is a
// protected value that cannot be opened here, never a clear one.
const QString kSecretboxPrefix = QStringLiteral("sbx1:");
const QString kDpapiPrefix = QStringLiteral("dpapi:");

// Strict decoding: a character outside the Base64 alphabet makes the result empty instead of being
// skipped.
std::optional<QByteArray> decode_base64(const QString& text) {
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return *result;
}

}  // namespace

SecretBox::SecretBox(QString key_file) : key_file_(std::move(key_file)) {}

QString SecretBox::default_key_file() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("secret.key"));
}

// Looks only at the prefix, so true does not mean that unprotect can open the value.
bool SecretBox::is_protected(const QString& stored) {
    return stored.startsWith(kSecretboxPrefix) || stored.startsWith(kDpapiPrefix);
}

QString SecretBox::protect(const QString& plain) {
    // Empty text stays empty and gets no prefix, so is_protected is false for it.
    if (plain.isEmpty()) {
        return {};
    }
    QByteArray bytes = plain.toUtf8();
    const QByteArray sealed = credential_seal::seal(key_file_, bytes);
    // Clears the UTF-8 copy made here once it is sealed; the caller's string is untouched.
    credential_seal::wipe(bytes);
    return credential_seal::prefix() + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> SecretBox::unprotect(const QString& stored) {
    const QString own = credential_seal::prefix();
    // This platform's prefix must be tested before is_protected, which would match it too and turn
    // every value sealed here into nullopt.
    if (stored.startsWith(own)) {
        const auto sealed = decode_base64(stored.mid(own.size()));
        if (!sealed) {
            return std::nullopt;
        }
        auto plain = credential_seal::open(key_file_, *sealed);
        // Bad Base64 and a failed open look the same to the caller: both give nullopt.
        if (!plain) {
            return std::nullopt;
        }
        QString text = to_qstring(std::string_view(plain->constData(), static_cast<size_t>(plain->size())));
        // The buffer is wiped only after text has been built from it.
        credential_seal::wipe(*plain);
        return text;
    }
    if (is_protected(stored)) {
        return std::nullopt;   // sealed on the other platform
    }
    return stored;   // a legacy clear value
}

}  // namespace tessomir
