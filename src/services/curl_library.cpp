#include "services/curl_library.h"

#include <QLibrary>

namespace tessomir {
namespace {

// The soname the build found (libcurl.so.4 on Debian); Windows and macOS name theirs alike.
#ifndef TESSOMIR_CURL_LIBRARY
#define TESSOMIR_CURL_LIBRARY "libcurl.so.4"
#endif

template <typename Fn>
bool resolve(QLibrary& library, const char* name, Fn& target, QString& missing) {
    target = reinterpret_cast<Fn>(library.resolve(name));
    if (!target && missing.isEmpty()) missing = QString::fromLatin1(name);
    return target != nullptr;
}

}  // namespace

CurlLibrary load_curl_library(const QString& file) {
    CurlLibrary result;
    QLibrary library(file);
    if (!library.load()) {
        result.error = library.errorString();
        return result;
    }
    CurlApi api{};
    QString missing;
    resolve(library, "curl_global_init", api.global_init, missing);
    resolve(library, "curl_easy_init", api.easy_init, missing);
    resolve(library, "curl_easy_setopt", api.easy_setopt, missing);
    resolve(library, "curl_easy_perform", api.easy_perform, missing);
    resolve(library, "curl_easy_getinfo", api.easy_getinfo, missing);
    resolve(library, "curl_easy_cleanup", api.easy_cleanup, missing);
    resolve(library, "curl_easy_strerror", api.easy_strerror, missing);
    resolve(library, "curl_slist_append", api.slist_append, missing);
    resolve(library, "curl_slist_free_all", api.slist_free_all, missing);
    if (!missing.isEmpty()) {
        result.error = QStringLiteral("%1: no function %2").arg(file, missing);
        return result;   // the QLibrary object goes, the library stays mapped: harmless
    }
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        result.error = QStringLiteral("%1: curl_global_init failed").arg(file);
        return result;
    }
    result.api = api;
    return result;
}

const CurlLibrary& system_curl_library() {
    static const CurlLibrary library = load_curl_library(QStringLiteral(TESSOMIR_CURL_LIBRARY));
    return library;
}

}  // namespace tessomir
