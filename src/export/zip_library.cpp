/*
 * Fills a table of libzip function pointers from a library opened at run time, with
 * load_zip_library doing this for a given file and system_zip_library keeping one table for the
 * name set at build time.
 */
#include "export/zip_library.h"

// The soname the build found (libzip.so.4 on Debian).
#ifndef TESSOMIR_ZIP_LIBRARY
#define TESSOMIR_ZIP_LIBRARY "libzip.so.4"
#endif

namespace tessomir {

ZipLibrary load_zip_library(const QString& file) {
    return load_function_table<ZipApi>(file, [](ZipApi& api, auto&& resolve) {
        // Each string must be matched to its field by hand: source_keep and source_free have the
        // same type, so swapping their names would still compile.
        resolve("zip_error_init", api.error_init);
        resolve("zip_error_fini", api.error_fini);
        resolve("zip_error_strerror", api.error_strerror);
        resolve("zip_source_buffer_create", api.source_buffer_create);
        resolve("zip_source_buffer", api.source_buffer);
        resolve("zip_source_keep", api.source_keep);
        resolve("zip_source_free", api.source_free);
        resolve("zip_source_open", api.source_open);
        resolve("zip_source_read", api.source_read);
        resolve("zip_source_close", api.source_close);
        resolve("zip_open_from_source", api.open_from_source);
        resolve("zip_file_add", api.file_add);
        resolve("zip_close", api.close_archive);
        resolve("zip_discard", api.discard);
        resolve("zip_strerror", api.archive_strerror);
        resolve("zip_name_locate", api.name_locate);
        resolve("zip_fopen", api.open_file);
        resolve("zip_fread", api.read_file);
        resolve("zip_fclose", api.close_file);
        resolve("zip_file_strerror", api.file_strerror);
    });
}

const ZipLibrary& system_zip_library() {
    // QStringLiteral needs a string literal, so a build that sets the macro must include the
    // quotes.
    static const ZipLibrary library = load_zip_library(QStringLiteral(TESSOMIR_ZIP_LIBRARY));
    return library;
}

}  // namespace tessomir
