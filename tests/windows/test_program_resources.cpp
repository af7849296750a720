// SPDX-License-Identifier: GPL-3.0-or-later
// What Explorer, the Start menu and Add/Remove Programs read from tessomir.exe: its version
// resource and its icon.
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <vector>
#include <windows.h>

namespace {

// The static string lives until the program ends, so the pointer program() takes from its utf16()
// stays valid in each call that uses it; a local QString would leave it dangling.
const QString& program_path() {
    static const QString path = QDir::toNativeSeparators(QStringLiteral(TESSOMIR_BINARY_PATH));
    return path;
}

const wchar_t* program() { return reinterpret_cast<const wchar_t*>(program_path().utf16()); }

// Looks up one named string in a loaded version block, under the first language and code page the
// block lists. A missing translation or name gives an empty string, which then fails the caller's
// comparison.
QString version_string(const std::vector<char>& info, const wchar_t* name) {
    struct Translation {
        WORD language;
        WORD code_page;
    }* translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation)) {
        return {};
    }
    // The table's key is both numbers as four hex digits, zero-padded: language 0x409 and code
    // page 0x4b0 give "040904b0".
    const QString path = QStringLiteral("\\StringFileInfo\\%1%2\\%3")
                             .arg(translations[0].language, 4, 16, QLatin1Char('0'))
                             .arg(translations[0].code_page, 4, 16, QLatin1Char('0'))
                             .arg(QString::fromWCharArray(name));
    wchar_t* value = nullptr;
    if (!VerQueryValueW(info.data(), reinterpret_cast<const wchar_t*>(path.utf16()), reinterpret_cast<void**>(&value),
                        &size)) {
        return {};
    }
    // The value points into info's buffer, so it is copied here and not freed.
    return QString::fromWCharArray(value);
}

TEST(ProgramResources, TheVersionResourceNamesTheProductAndItsVersion) {
    const DWORD size = GetFileVersionInfoSizeW(program(), nullptr);
    ASSERT_GT(size, 0u) << program_path().toStdString();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program(), 0, size, info.data()));
    EXPECT_EQ(version_string(info, L"ProductName"), QStringLiteral("Tessomir"));
    EXPECT_EQ(version_string(info, L"ProductVersion"), QStringLiteral(TESSOMIR_VERSION));
    EXPECT_EQ(version_string(info, L"FileVersion"), QStringLiteral(TESSOMIR_VERSION));
    EXPECT_FALSE(version_string(info, L"CompanyName").isEmpty());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    // Each DWORD packs two 16-bit parts: 1.2.3 is 0x00010002 in MS and 3 in the high word of LS.
    // The fourth part is not compared.
    const QString numbers = QStringLiteral("%1.%2.%3")
                                .arg(HIWORD(fixed->dwFileVersionMS))
                                .arg(LOWORD(fixed->dwFileVersionMS))
                                .arg(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, QStringLiteral(TESSOMIR_VERSION));
}

TEST(ProgramResources, TheProgramCarriesItsIconFromSmallToLarge) {
    // Mapped as data, the program's resources can be read without running its code.
    HMODULE module = LoadLibraryExW(program(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    for (const int size : {16, 32, 48, 256}) {
        HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << size;
        // Loaded without LR_SHARED, each icon belongs to the test and must be destroyed.
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
    FreeLibrary(module);
}

}  // namespace
