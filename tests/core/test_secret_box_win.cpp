// SPDX-License-Identifier: GPL-3.0-or-later
// The DPAPI seal: the per-user key is Windows' own, so no key file is made or read.
#include "core/secret_box.h"

#include <QFile>
#include <gtest/gtest.h>

#include "support/temp_home.h"

using tessomir::SecretBox;
using tessomir::test::TempHome;

namespace {

// Seals texts through Windows DPAPI and checks that they open again, while altered or foreign
// values yield nothing. The key belongs to the user's account, so the key path handed to SecretBox
// plays no part and no file appears there. Sealed values start with dpapi:, and text without a
// known prefix passes through unchanged.
TEST(SecretBox, ProtectsAndOpensWithTheUsersDpapiKey) {
    TempHome home;
    SecretBox box(home.key_file());
    const QString plain = QStringLiteral("sk-测试-🔑");
    const QString stored = box.protect(plain);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("dpapi:")));
    EXPECT_TRUE(SecretBox::is_protected(stored));
    EXPECT_FALSE(stored.contains(plain));
    EXPECT_EQ(box.unprotect(stored), plain);
    // A box with another key path opens the same value, which shows that the path does not enter
    // into the seal.
    EXPECT_EQ(SecretBox(home.file(QStringLiteral("elsewhere.key"))).unprotect(stored), plain);
    EXPECT_FALSE(QFile::exists(home.key_file()));
    EXPECT_EQ(box.protect(QString()), QString());
}

TEST(SecretBox, UnopenableValuesGiveNothingAndClearValuesPassThrough) {
    TempHome home;
    SecretBox box(home.key_file());
    const QString stored = box.protect(QStringLiteral("secret"));
    // Skips the six characters of "dpapi:"; flipping one bit of the decoded blob then breaks its
    // integrity check.
    QByteArray blob = QByteArray::fromBase64(stored.mid(6).toLatin1());
    blob[blob.size() - 1] = static_cast<char>(blob[blob.size() - 1] ^ 0x01);
    // The sbx1: prefix marks a value sealed on another platform. It has to give nothing here,
    // since passing it through would hand sealed text to the caller as a usable secret.
    const struct {
        const char* name;
        QString stored;
    } unopenable[] = {
        {"tampered", QStringLiteral("dpapi:") + QString::fromLatin1(blob.toBase64())},
        {"not_base64", QStringLiteral("dpapi:***")},
        {"not_a_blob", QStringLiteral("dpapi:AAAA")},
        {"foreign_secretbox", QStringLiteral("sbx1:AAAA")},
    };
    for (const auto& c : unopenable) {
        EXPECT_EQ(box.unprotect(c.stored), std::nullopt) << c.name;
    }
    EXPECT_EQ(box.unprotect(QStringLiteral("legacy-clear")), QStringLiteral("legacy-clear"));
    EXPECT_EQ(box.unprotect(QString()), QString());
}

}  // namespace
