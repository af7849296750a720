// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/credential_seal.h"

#include "core/error.h"

#include <windows.h>
#include <dpapi.h>

namespace tessomir::credential_seal {

// Encrypts and decrypts credential bytes with Windows DPAPI under the user's own key. seal()
// throws when DPAPI refuses, while open() reports failure as an empty optional; both copy the
// result out of a buffer DPAPI allocates and they must free.
QString prefix() { return QStringLiteral("dpapi:"); }

// The key file is not used: DPAPI keeps the per-user key itself.
QByteArray seal(const QString&, const QByteArray& plain) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.constData()))};
    DATA_BLOB out{};
    // With CRYPTPROTECT_UI_FORBIDDEN a call that would need a prompt fails instead of showing one.
    if (!CryptProtectData(&in, L"Tessomir", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
        throw Error(QStringLiteral("无法保护凭据 (错误 %1)").arg(GetLastError()));
    }
    QByteArray blob(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return blob;
}

std::optional<QByteArray> open(const QString&, const QByteArray& sealed) {
    DATA_BLOB in{static_cast<DWORD>(sealed.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(sealed.constData()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        // A damaged blob and one sealed by another user both end here, without an error code.
        return std::nullopt;
    }
    QByteArray plain(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    // LocalFree does not clear memory, so the plaintext is erased first.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

void wipe(QByteArray& bytes) {
    SecureZeroMemory(bytes.data(), static_cast<SIZE_T>(bytes.size()));
}

}  // namespace tessomir::credential_seal
