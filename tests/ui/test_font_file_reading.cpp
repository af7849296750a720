// Font faces opened by reading the file in pieces match the faces FreeType opens from the mapped
// file: the same tables, glyphs and outlines, and the same errors.
#include "ui/font_reading/font_file_reading.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include FT_TRUETYPE_TABLES_H

namespace tessomir::ui {
namespace {

// Each test opens the same font twice in one FreeType library, once by path through open_mapped
// and once through open_font_face_by_reading, and requires the two faces to agree. The comparison
// covers face properties, whole tables, glyph images and error codes. Glyphs are loaded into both
// faces in step, because a face has a single glyph slot that the next load overwrites. SetUp
// creates the library before each test and TearDown frees it afterwards.
class FontFileReading : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests use library_ without
    // checking it.
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    // This also discards faces still open in the library, which is what happens to them when a
    // failed ASSERT leaves a test before its FT_Done_Face calls.
    void TearDown() override { FT_Done_FreeType(library_); }

    // FreeType's own open of a file: FT_Open_Face on the path (what its FT_New_Face does).
    FT_Error open_mapped(const char* path, FT_Long index, FT_Face* face) const {
        FT_Open_Args args{};
        args.flags = FT_OPEN_PATHNAME;
        // FT_Open_Args declares pathname as a pointer to non-const, so the const has to be cast
        // away to pass the path.
        args.pathname = const_cast<char*>(path);
        return FT_Open_Face(library_, &args, index, face);
    }

    FT_Library library_ = nullptr;
};

struct FontCase {
    const char* path;
    FT_Long index;
    const char* text;   // characters whose glyphs are compared
};

// A TrueType face, a CFF face inside a collection (glyphs spread over 15 MB of the file) and a
// colour bitmap face; every one is installed with the program's fonts.
const FontCase kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "Tessomir 0-9 ✓ ▶"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, "咨询记录保存完成！督导分析来访者龘齉a"},
    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, "🧠💬"},
};

// Asks for the table's length first, then loads that many bytes. A table the face lacks gives an
// empty array, so two faces that both lack it compare equal.
QByteArray sfnt_table(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    // With a null buffer and a length of 0, FreeType only stores the table's size in length and
    // copies nothing.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return {};
    QByteArray bytes(qsizetype(length), '\0');
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_EQ(FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length), 0);
    return bytes;
}

TEST_F(FontFileReading, FacesMatchTheMappedFileTableForTable) {
    for (const FontCase& font : kFonts) {
        SCOPED_TRACE(font.path);
        ASSERT_TRUE(QFile::exists(QString::fromUtf8(font.path)));
        FT_Face mapped = nullptr;
        FT_Face read = nullptr;
        ASSERT_EQ(open_mapped(font.path, font.index, &mapped), 0);
        ASSERT_EQ(open_font_face_by_reading(library_, font.path, font.index, &read), 0);
        EXPECT_EQ(read->num_faces, mapped->num_faces);
        EXPECT_EQ(read->num_glyphs, mapped->num_glyphs);
        // The one flag that differs says whose stream it is.
        EXPECT_EQ(read->face_flags & ~FT_FACE_FLAG_EXTERNAL_STREAM, mapped->face_flags);
        // The comparison above masks only the read side, so it also requires that the mapped face
        // lacks this flag. The mask would hide a missing flag on the read face, hence this
        // separate check.
        EXPECT_TRUE(read->face_flags & FT_FACE_FLAG_EXTERNAL_STREAM);
        EXPECT_STREQ(read->family_name, mapped->family_name);
        EXPECT_STREQ(read->style_name, mapped->style_name);
        EXPECT_EQ(read->num_fixed_sizes, mapped->num_fixed_sizes);
        // Whole tables, larger than the reading window among them.
        for (FT_ULong tag : {FT_MAKE_TAG('c', 'm', 'a', 'p'), FT_MAKE_TAG('G', 'S', 'U', 'B'),
                             FT_MAKE_TAG('G', 'P', 'O', 'S'), FT_MAKE_TAG('n', 'a', 'm', 'e')}) {
            // QByteArray compares both length and contents. A failure prints the tag as a number:
            // 'cmap' shows as 1668112752.
            EXPECT_EQ(sfnt_table(read, tag), sfnt_table(mapped, tag)) << "table " << tag;
        }
        // A scalable face takes any pixel size, while a face with bitmaps only must select one of
        // its fixed sizes, here the first. Both faces need the same size before glyphs are loaded,
        // or the metrics below could not match.
        if (FT_IS_SCALABLE(mapped)) {
            // A width of 0 means the same as the height, so this is 15 by 15 pixels.
            ASSERT_EQ(FT_Set_Pixel_Sizes(mapped, 0, 15), 0);
            ASSERT_EQ(FT_Set_Pixel_Sizes(read, 0, 15), 0);
        } else {
            ASSERT_EQ(FT_Select_Size(mapped, 0), 0);
            ASSERT_EQ(FT_Select_Size(read, 0), 0);
        }
        const FT_Int32 flags = FT_IS_SCALABLE(mapped) ? FT_LOAD_TARGET_LIGHT : FT_LOAD_COLOR;
        // toUcs4 gives one value per code point. The emoji take two QChars each, and a loop over
        // the QString would look up their surrogate halves instead.
        for (uint ucs4 : QString::fromUtf8(font.text).toUcs4()) {
            SCOPED_TRACE(ucs4);
            // The mapped face's index is used for both loads, so a wrong lookup in the read face
            // is reported by itself and does not change which glyph is compared. A character the
            // font lacks gives glyph 0.
            const FT_UInt glyph = FT_Get_Char_Index(mapped, ucs4);
            EXPECT_EQ(FT_Get_Char_Index(read, ucs4), glyph);
            ASSERT_EQ(FT_Load_Glyph(mapped, glyph, flags), 0);
            ASSERT_EQ(FT_Load_Glyph(read, glyph, flags), 0);
            EXPECT_EQ(read->glyph->advance.x, mapped->glyph->advance.x);
            EXPECT_EQ(read->glyph->linearHoriAdvance, mapped->glyph->linearHoriAdvance);
            EXPECT_EQ(read->glyph->metrics.height, mapped->glyph->metrics.height);
            EXPECT_EQ(read->glyph->format, mapped->glyph->format);
            // The slot's outline has meaning only for this format. No FT_LOAD_RENDER is asked for,
            // so glyphs of a scalable face stay outlines and are compared point by point.
            if (mapped->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                const FT_Outline& a = read->glyph->outline;
                const FT_Outline& b = mapped->glyph->outline;
                // This has to stop the test, since the loop below indexes both point arrays by the
                // count of one.
                ASSERT_EQ(a.n_points, b.n_points);
                ASSERT_EQ(a.n_contours, b.n_contours);
                for (int i = 0; i < a.n_points; ++i) {
                    EXPECT_EQ(a.points[i].x, b.points[i].x);
                    EXPECT_EQ(a.points[i].y, b.points[i].y);
                }
            } else {
                const FT_Bitmap& a = read->glyph->bitmap;
                const FT_Bitmap& b = mapped->glyph->bitmap;
                ASSERT_EQ(a.rows, b.rows);
                ASSERT_EQ(a.pitch, b.pitch);
                // The pitch is the bytes per row and may be negative for rows stored bottom up, so
                // its absolute value is used. Ten rows with a pitch of -32 compare 320 bytes.
                EXPECT_EQ(std::memcmp(a.buffer, b.buffer, std::size_t(a.rows) * std::size_t(std::abs(a.pitch))), 0);
            }
        }
        FT_Done_Face(read);
        FT_Done_Face(mapped);
    }
}

// FreeType's own open supplies the expected code for each bad input, so no error number has to be
// written into the table of cases.
TEST_F(FontFileReading, FailuresAreFreeTypesOwn) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The encoded paths live in named arrays because the cases below keep only pointers into them.
    const QByteArray empty = (home.path() + QStringLiteral("/empty.ttf")).toUtf8();
    const QByteArray text = (home.path() + QStringLiteral("/notes.ttf")).toUtf8();
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement, leaving it with zero bytes.
    QFile(QString::fromUtf8(empty)).open(QIODevice::WriteOnly);
    QFile notes(QString::fromUtf8(text));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(40000, 'x'));   // longer than the reading window
    // Closing flushes the buffered bytes, so both opens below see the whole file.
    notes.close();
    const QByteArray missing = (home.path() + QStringLiteral("/missing.ttf")).toUtf8();
    const QByteArray directory = home.path().toUtf8();
    struct Case {
        const char* what;
        const char* path;
        FT_Long index;
    };
    const Case cases[] = {
        {"missing file", missing.constData(), 0},
        {"empty file", empty.constData(), 0},
        {"a directory", directory.constData(), 0},
        {"not a font", text.constData(), 0},
        {"face index past the collection", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 99},
        {"face index past a single face", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FT_Face mapped = nullptr;
        FT_Face read = nullptr;
        const FT_Error expected = open_mapped(c.path, c.index, &mapped);
        // An input that FreeType opens after all would prove nothing about failures.
        ASSERT_NE(expected, 0);
        EXPECT_EQ(open_font_face_by_reading(library_, c.path, c.index, &read), expected);
        EXPECT_EQ(read, nullptr);
    }
    // There is neither a path nor a place to store a face, so the call has to report the error
    // without writing a result.
    EXPECT_EQ(open_font_face_by_reading(library_, nullptr, 0, nullptr), FT_Err_Invalid_Argument);
}

// Glyphs from all over a large face, many more pages than the stream keeps: the pages it drops
// and reads again give the same outlines.
TEST_F(FontFileReading, GlyphsAcrossTheWholeFaceMatch) {
    const char* path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    FT_Face mapped = nullptr;
    FT_Face read = nullptr;
    ASSERT_EQ(open_mapped(path, 2, &mapped), 0);
    ASSERT_EQ(open_font_face_by_reading(library_, path, 2, &read), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(mapped, 0, 20), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(read, 0, 20), 0);
    for (int pass = 0; pass < 2; ++pass) {   // the second pass finds the first one's pages dropped
        // The start moves by one with the pass: glyphs 0, 97, 194 come first, then 1, 98, 195.
        // Each pass crosses the whole face without loading every glyph.
        for (FT_Long glyph = pass; glyph < mapped->num_glyphs; glyph += 97) {
            SCOPED_TRACE(glyph);
            ASSERT_EQ(FT_Load_Glyph(mapped, FT_UInt(glyph), FT_LOAD_NO_HINTING), 0);
            ASSERT_EQ(FT_Load_Glyph(read, FT_UInt(glyph), FT_LOAD_NO_HINTING), 0);
            // ASSERT stops at the first glyph that differs, where EXPECT could print a message for
            // each glyph of the face.
            ASSERT_EQ(read->glyph->advance.x, mapped->glyph->advance.x);
            ASSERT_EQ(read->glyph->advance.y, mapped->glyph->advance.y);
            ASSERT_EQ(read->glyph->outline.n_points, mapped->glyph->outline.n_points);
            for (int i = 0; i < mapped->glyph->outline.n_points; ++i) {
                ASSERT_EQ(read->glyph->outline.points[i].x, mapped->glyph->outline.points[i].x);
                ASSERT_EQ(read->glyph->outline.points[i].y, mapped->glyph->outline.points[i].y);
            }
        }
    }
    FT_Done_Face(read);
    FT_Done_Face(mapped);
}

// The count of faces in a collection is asked with a negative index, as Qt and fontconfig do.
TEST_F(FontFileReading, ACollectionTellsItsFaceCount) {
    const char* path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    FT_Face mapped = nullptr;
    FT_Face read = nullptr;
    // For a negative index FreeType checks the format and reports the number of faces. The face
    // returned serves only for that question and still has to be closed.
    ASSERT_EQ(open_mapped(path, -1, &mapped), 0);
    ASSERT_EQ(open_font_face_by_reading(library_, path, -1, &read), 0);
    EXPECT_EQ(read->num_faces, mapped->num_faces);
    // Equal counts alone would also pass if both opens saw just one face.
    EXPECT_GT(read->num_faces, 1);
    FT_Done_Face(read);
    FT_Done_Face(mapped);
}

}  // namespace
}  // namespace tessomir::ui
