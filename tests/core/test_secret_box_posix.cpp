// SPDX-License-Identifier: GPL-3.0-or-later
// The libsodium seal with its per-user key file.
#include "core/secret_box.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "support/temp_home.h"

using tessomir::SecretBox;
using tessomir::test::TempHome;

namespace {

// Seals short texts with a key kept in a per-user file and checks that they open again, and that
// damaged, foreign or keyless values yield nothing. Constructing a SecretBox leaves the disk
// alone; the first protect call makes the key file, and later calls and other boxes on the same
// path share it. Sealed values carry the prefix sbx1:, and text without a known prefix comes back
// unchanged. A key file of the wrong size is moved aside on the next protect, not on unprotect.
TEST(SecretBox, ProtectsAndOpensWithThePerUserKey) {
    TempHome home;
    SecretBox box(home.key_file());
    const QString plain = QStringLiteral("sk-测试-🔑");
    const QString stored = box.protect(plain);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("sbx1:")));
    EXPECT_FALSE(stored.contains(plain));
    EXPECT_NE(box.protect(plain), stored);   // a fresh nonce every time
    EXPECT_EQ(box.unprotect(stored), plain);
    EXPECT_EQ(SecretBox(home.key_file()).unprotect(stored), plain);
    EXPECT_EQ(box.protect(QString()), QString());
}

TEST(SecretBox, KeyFileIsPrivateAndMadeOnce) {
    TempHome home;
    SecretBox box(home.key_file());
    // Construction alone must not create the key; the first protect below does.
    EXPECT_FALSE(QFile::exists(home.key_file()));
    box.protect(QStringLiteral("a"));
    const QFileInfo info(home.key_file());
    ASSERT_TRUE(info.exists());
    EXPECT_EQ(info.size(), 32);
    // On Unix, Qt also reports the current user's own access through the User flags. They are
    // masked out, and what is left must be read and write for the owner with nothing for group or
    // others.
    EXPECT_EQ(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(home.key_file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    // A second protect has to reuse the key. A new one would make values sealed earlier impossible
    // to open.
    box.protect(QStringLiteral("b"));
    QFile again(home.key_file());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), key);
}

TEST(SecretBox, UnopenableValuesGiveNothingAndClearValuesPassThrough) {
    TempHome home;
    SecretBox box(home.key_file());
    const QString stored = box.protect(QStringLiteral("secret"));
    // Skips the five characters of "sbx1:" to reach the Base64 part.
    QByteArray sealed = QByteArray::fromBase64(stored.mid(5).toLatin1());
    // One flipped bit is enough, because the seal is authenticated. The result is encoded again as
    // valid Base64, so it is the seal that refuses it and not the decoder.
    sealed[sealed.size() - 1] = static_cast<char>(sealed[sealed.size() - 1] ^ 0x01);
    const QString tampered = QStringLiteral("sbx1:") + QString::fromLatin1(sealed.toBase64());
    // AAAA decodes to just three bytes. The value with the other platform's prefix must also give
    // nothing, instead of being returned as if it were clear text.
    const struct {
        const char* name;
        QString stored;
    } unopenable[] = {
        {"tampered", tampered},
        {"not_base64", QStringLiteral("sbx1:***")},
        {"too_short", QStringLiteral("sbx1:AAAA")},
        {"foreign_dpapi", QStringLiteral("dpapi:AAAA")},
    };
    for (const auto& c : unopenable) {
        EXPECT_EQ(box.unprotect(c.stored), std::nullopt) << c.name;
    }
    // The value itself is intact here, but no key file exists at this path, so it cannot be
    // opened.
    EXPECT_EQ(SecretBox(home.file(QStringLiteral("absent.key"))).unprotect(stored), std::nullopt);

    // Values stored without a prefix are handed back as they are, so settings saved in the clear
    // stay readable.
    EXPECT_EQ(box.unprotect(QStringLiteral("legacy-clear")), QStringLiteral("legacy-clear"));
    EXPECT_EQ(box.unprotect(QString()), QString());
    EXPECT_FALSE(SecretBox::is_protected(QStringLiteral("legacy-clear")));
}

// A key file of the wrong size is never used as a key and its bytes are never destroyed: it
// is moved aside and a new key is made, so keys can be stored again.
TEST(SecretBox, ACorruptKeyFileIsNeitherUsedNorDestroyedButMovedAside) {
    // The sizes are 0, 5, 31 and 33, so the cases include the nearest miss on either side of the
    // 32-byte key.
    const QByteArray cases[] = {QByteArray(), QByteArray("short"), QByteArray(31, 'k'), QByteArray(33, 'k')};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        TempHome home;
        const QString key_file = home.write(QStringLiteral("bad.key"), bytes);
        SecretBox box(key_file);
        // Sixty bytes rule out the length as the reason for refusal, in contrast to the three-byte
        // value in the test above.
        const QString stored = QStringLiteral("sbx1:") + QString::fromLatin1(QByteArray(60, 'A').toBase64());
        EXPECT_EQ(box.unprotect(stored), std::nullopt);
        EXPECT_EQ(home.read(QStringLiteral("bad.key")), bytes) << "reading never moves the key";

        const QString sealed = box.protect(QStringLiteral("sk-new"));
        EXPECT_EQ(box.unprotect(sealed), QStringLiteral("sk-new"));
        EXPECT_EQ(QFileInfo(key_file).size(), 32);
        EXPECT_EQ(QFileInfo(key_file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        // The name aside ends in a varying part, hence the wildcard. Exactly one such file must
        // exist, holding the original bytes.
        const QStringList aside = QDir(home.data_dir()).entryList({QStringLiteral("bad.key.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(home.read(aside.first()), bytes);
    }
}

}  // namespace
