#pragma once
// The libzip functions the Word package code calls, looked up in the system library on the first
// export or import instead of linked: the program starts without loading libzip and the
// libcrypto and libbz2 it brings. The table holds pointers only, so no symbol of ours shadows
// libzip's.
#include "core/function_table.h"

#include <QString>
#include <zip.h>

namespace tessomir {

struct ZipApi {
    void (*error_init)(zip_error_t* error);
    void (*error_fini)(zip_error_t* error);
    const char* (*error_strerror)(zip_error_t* error);
    zip_source_t* (*source_buffer_create)(const void* data, zip_uint64_t length, int free_when_done,
                                          zip_error_t* error);
    zip_source_t* (*source_buffer)(zip_t* archive, const void* data, zip_uint64_t length, int free_when_done);
    void (*source_keep)(zip_source_t* source);
    void (*source_free)(zip_source_t* source);
    int (*source_open)(zip_source_t* source);
    zip_int64_t (*source_read)(zip_source_t* source, void* data, zip_uint64_t length);
    int (*source_close)(zip_source_t* source);
    zip_t* (*open_from_source)(zip_source_t* source, int flags, zip_error_t* error);
    zip_int64_t (*file_add)(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags);
    int (*close_archive)(zip_t* archive);
    void (*discard)(zip_t* archive);
    const char* (*archive_strerror)(zip_t* archive);
    zip_int64_t (*name_locate)(zip_t* archive, const char* name, zip_flags_t flags);
    zip_file_t* (*open_file)(zip_t* archive, const char* name, zip_flags_t flags);
    zip_int64_t (*read_file)(zip_file_t* file, void* data, zip_uint64_t length);
    int (*close_file)(zip_file_t* file);
    const char* (*file_strerror)(zip_file_t* file);
};

using ZipLibrary = FunctionTable<ZipApi>;

// Loads `file` (a path or a library name such as "libzip.so.4") and resolves every function.
// The library stays loaded for the life of the process.
ZipLibrary load_zip_library(const QString& file);

// The system's libzip, loaded once per process on the first call (thread-safe).
const ZipLibrary& system_zip_library();

}  // namespace tessomir
