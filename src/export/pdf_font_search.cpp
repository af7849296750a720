// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/pdf_font_search.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>

namespace tessomir {
namespace {

// A font file is registered once per run; the same file asked for again reuses it.
QHash<QString, QString>& registered_families() {
    static QHash<QString, QString> families;
    return families;
}

// A collection holds several families (…CN, …HK, …TW); prefer the simplified-Chinese one.
QString preferred_family(const QStringList& families) {
    // The suffix includes its leading space, so "Noto Serif CJK SC" matches but a name that merely
    // ends in those letters does not. The first match wins.
    for (const QString& family : families) {
        if (family.endsWith(QLatin1String(" CN")) || family.endsWith(QLatin1String(" SC"))) {
            return family;
        }
    }
    // With no match the first family serves; an empty list gives an empty string, which
    // load_family takes as a failure.
    return families.value(0);
}

// Returns the family to ask for, or an empty string on failure. Only successes are cached, so a
// file that failed is tried again on the next search.
QString load_family(const QString& path) {
    const QString key = QFileInfo(path).absoluteFilePath();
    auto& cache = registered_families();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        return {};
    }
    const QString family = preferred_family(QFontDatabase::applicationFontFamilies(id));
    // Without a usable name the font could not be requested, so its registration is undone before
    // giving up.
    if (family.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return {};
    }
    cache.insert(key, family);
    return family;
}

}  // namespace

QStringList default_pdf_font_candidates() {
    return {
        QStringLiteral("C:/Windows/Fonts/simkai.ttf"),
        QStringLiteral("C:/Windows/Fonts/STKAITI.TTF"),
        QStringLiteral("/System/Library/Fonts/STKaiti.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/arphic/ukai.ttc"),
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"),
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"),
    };
}

PdfFont find_pdf_font(const QStringList& candidates) {
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile()) {
            continue;
        }
        const QString family = load_family(path);
        if (!family.isEmpty()) {
            // insertSubstitution appends to the alias's list. Clearing it first keeps a family
            // from an earlier search from staying ahead of this one.
            QFont::removeSubstitutions(PDF_FONT_ALIAS);
            QFont::insertSubstitution(PDF_FONT_ALIAS, family);
            return {family, path};
        }
    }
    // The empty file is what makes is_fallback() true. The alias is not touched on this path.
    return {PDF_FALLBACK_FAMILY, {}};
}

}  // namespace tessomir
