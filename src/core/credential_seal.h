// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user protection under SecretBox, one implementation per platform: DPAPI on Windows
// (credential_seal_win.cpp), libsodium secretbox with a key file elsewhere
// (credential_seal_posix.cpp). The box adds the prefix and the base64 around the bytes.
#include <QByteArray>
#include <QString>
#include <optional>

namespace tessomir::credential_seal {

// The prefix of the values this platform seals ("dpapi:" or "sbx1:").
QString prefix();

// Seals `plain`; throws Error when it cannot (no key can be read or made, DPAPI refuses).
QByteArray seal(const QString& key_file, const QByteArray& plain);

// The plain bytes of a sealed value, or nullopt when it cannot be opened.
std::optional<QByteArray> open(const QString& key_file, const QByteArray& sealed);

// Overwrites bytes that held a secret.
void wipe(QByteArray& bytes);

}  // namespace tessomir::credential_seal
