// SPDX-License-Identifier: GPL-3.0-or-later
// The package code carries named parts into a zip archive and back, and knows which it holds.
#include "export/docx_package.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

const std::vector<std::pair<QString, QByteArray>> kParts = {
    {QStringLiteral("word/document.xml"), QByteArrayLiteral("<w:document/>")},
    {QStringLiteral("docProps/app.xml"), QByteArrayLiteral("<Properties/>")},
};

TEST(DocxPackage, CarriesPartsThereAndBack) {
    const docx::PackageReader reader(docx::build_package(kParts));
    for (const auto& [name, data] : kParts) {
        EXPECT_EQ(reader.read_part(name), data) << name.toStdString();
    }
    EXPECT_FALSE(reader.has_part(QStringLiteral("word/styles.xml")));
}

}  // namespace
}  // namespace tessomir
