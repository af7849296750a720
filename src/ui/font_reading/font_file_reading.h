#pragma once
// Font files read piece by piece instead of mapped whole: FreeType maps a font file and reads
// glyphs straight from the mapping, and each first touch of a mapped page brings up to 16 of its
// neighbours into the resident set with it (the kernel's fault-around). A few hundred glyphs from
// the 20 MB CJK faces then hold 5-8 MB resident; read into a few kept pages they hold kilobytes
// (and the tables FreeType keeps, which it now copies).
#include <ft2build.h>
#include FT_FREETYPE_H

namespace tessomir::ui {

// Opens face `index` of the font file at `path` exactly as FreeType's FT_New_Face does (same
// faces, same errors), but with a stream that reads the file, keeping up to 64 of the pages it read.
FT_Error open_font_face_by_reading(FT_Library library, const char* path, FT_Long index, FT_Face* face);

}  // namespace tessomir::ui
