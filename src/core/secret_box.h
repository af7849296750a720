// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Protection of stored credentials with a per-user key: libsodium secretbox ("sbx1:" +
// base64(nonce || ciphertext)) with the key in a 0600 file, DPAPI ("dpapi:") on Windows.
#include <QString>
#include <optional>

namespace tessomir {

class SecretBox {
public:
    // key_file: where the 32-byte per-user key lives; created atomically on first protect().
    explicit SecretBox(QString key_file);
    // Default key file: secret.key in the per-user config location.
    static QString default_key_file();

    // "" stays "". A key file of the wrong size is moved aside ("secret.key.unreadable-…") and
    // a new key made; throws Error when no key can be read or made.
    QString protect(const QString& plain);
    // A value without a known prefix is a legacy clear value and is returned as is.
    // A protected value that cannot be decrypted (no key, an unusable key, another key) gives
    // nullopt.
    std::optional<QString> unprotect(const QString& stored);
    static bool is_protected(const QString& stored);

private:
    QString key_file_;
};

}  // namespace tessomir
