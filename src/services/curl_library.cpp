/*
 * Resolves libcurl's C functions by name into a table of pointers and runs curl's global
 * initialisation, so a table that comes out of here is ready for creating easy handles.
 */
#include "services/curl_library.h"

// The soname the build found (libcurl.so.4 on Debian); Windows and macOS name theirs alike.
#ifndef TESSOMIR_CURL_LIBRARY
#define TESSOMIR_CURL_LIBRARY "libcurl.so.4"
#endif

namespace tessomir {

CurlLibrary load_curl_library(const QString& file) {
    CurlLibrary result = load_function_table<CurlApi>(file, [](CurlApi& api, auto&& resolve) {
        resolve("curl_global_init", api.global_init);
        resolve("curl_easy_init", api.easy_init);
        resolve("curl_easy_setopt", api.easy_setopt);
        resolve("curl_easy_perform", api.easy_perform);
        resolve("curl_easy_getinfo", api.easy_getinfo);
        resolve("curl_easy_cleanup", api.easy_cleanup);
        resolve("curl_easy_strerror", api.easy_strerror);
        resolve("curl_slist_append", api.slist_append);
        resolve("curl_slist_free_all", api.slist_free_all);
    });
    // Initialisation is tried only if the load gave a table; when it fails the table is dropped,
    // so callers need to test only `api`.
    if (result.api && result.api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        result.api.reset();
        result.error = QStringLiteral("%1: curl_global_init failed").arg(file);
    }
    return result;
}

const CurlLibrary& system_curl_library() {
    // A failed load is kept too: later calls return the same error.
    static const CurlLibrary library = load_curl_library(QStringLiteral(TESSOMIR_CURL_LIBRARY));
    return library;
}

}  // namespace tessomir
