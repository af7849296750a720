// libzip is looked up on the first Word export or import: the system's library resolves every
// function the package code calls, and a library that is missing, or is not the one expected,
// fails every package operation with the text a user can act on, never a crash.
#include "core/error.h"
#include "export/docx_package.h"
#include "export/zip_library.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

const std::vector<std::pair<QString, QByteArray>> kParts = {
    {QStringLiteral("word/document.xml"), QByteArrayLiteral("<w:document/>")},
    {QStringLiteral("docProps/app.xml"), QByteArrayLiteral("<Properties/>")},
};

TEST(ZipLibrary, TheSystemLibraryIsLoadedOnceAndCarriesPartsThereAndBack) {
    const ZipLibrary& zip = system_zip_library();
    ASSERT_TRUE(zip.api) << zip.error.toStdString();
    EXPECT_EQ(&system_zip_library(), &zip);   // every caller shares the one table

    const docx::PackageReader reader(docx::build_package(kParts, zip), zip);
    for (const auto& [name, data] : kParts) {
        EXPECT_EQ(reader.read_part(name), data) << name.toStdString();
    }
    EXPECT_FALSE(reader.has_part(QStringLiteral("word/styles.xml")));
}

TEST(ZipLibrary, WithoutLibzipEveryPackageOperationFailsWithTheInstallText) {
    // A file that is not there, and a real library that is not the one asked for (the C maths
    // library has none of the functions: the first one looked up is named).
    const struct {
        const char* file;
        const char* reason;   // a piece of the loader's text
    } bad_libraries[] = {
        {"/nonexistent/libzip.so.4", "libzip.so.4"},
        {"libm.so.6", "no function zip_error_init"},
    };
    const QByteArray package = docx::build_package(kParts);
    for (const auto& bad : bad_libraries) {
        const ZipLibrary library = load_zip_library(QString::fromUtf8(bad.file));
        ASSERT_FALSE(library.api) << bad.file;
        EXPECT_TRUE(library.error.contains(QString::fromUtf8(bad.reason))) << library.error.toStdString();
        const QString expected = QStringLiteral("无法加载 Word 文档组件，请检查程序的安装（%1）").arg(library.error);

        for (int attempt = 0; attempt < 2; ++attempt) {   // the second call fails the same way
            try {
                docx::build_package(kParts, library);
                ADD_FAILURE() << "wrote a package without libzip: " << bad.file;
            } catch (const Error& e) {
                EXPECT_EQ(e.text(), expected);
            }
            try {
                const docx::PackageReader reader(package, library);
                ADD_FAILURE() << "opened a package without libzip: " << bad.file;
            } catch (const Error& e) {
                EXPECT_EQ(e.text(), expected);
            }
        }
    }
}

}  // namespace
}  // namespace tessomir
