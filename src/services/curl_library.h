#pragma once
// The libcurl functions the HTTP client calls, looked up in the system library on the first
// request instead of linked: the program starts without loading curl and its TLS, LDAP and
// Kerberos dependencies. The table holds pointers only, so no symbol of ours shadows curl's.
#include "core/function_table.h"

#include <QString>
#include <curl/curl.h>

namespace tessomir {

struct CurlApi {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* handle);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
};

using CurlLibrary = FunctionTable<CurlApi>;

// Loads `file` (a path or a library name such as "libcurl.so.4") and resolves every function;
// on success curl_global_init has run. The library stays loaded for the life of the process.
CurlLibrary load_curl_library(const QString& file);

// The system's libcurl, loaded once per process on the first call (thread-safe).
const CurlLibrary& system_curl_library();

}  // namespace tessomir
