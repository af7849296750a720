// libcurl's entry points that the HTTP client uses, forwarding to libcurl.so.4 opened at the
// first request.
#include "lazylink/lazy_library.h"

#include <curl/curl.h>

#include <cstdarg>

#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace {
constexpr const char* kCurl = "libcurl.so.4";
using tessomir::lazylink::lazy_function;
}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    // The static keeps the first lookup's result, null included: a function not found once gives
    // its fallback for the rest of the process.
    static auto* f = lazy_function<CURLcode(long)>(kCurl, "curl_global_init");
    return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    static auto* f = lazy_function<CURL*()>(kCurl, "curl_easy_init");
    return f ? f() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
    static auto* f = lazy_function<void(CURL*)>(kCurl, "curl_easy_cleanup");
    if (f) f(curl);
}

CURLcode curl_easy_perform(CURL* curl) {
    static auto* f = lazy_function<CURLcode(CURL*)>(kCurl, "curl_easy_perform");
    return f ? f(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    static auto* f = lazy_function<const char*(CURLcode)>(kCurl, "curl_easy_strerror");
    return f ? f(code) : "libcurl is not available";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    static auto* f = lazy_function<curl_slist*(curl_slist*, const char*)>(kCurl, "curl_slist_append");
    // Null is also libcurl's own sign of failure here; the list passed in is then unchanged and
    // still the caller's to free.
    return f ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    static auto* f = lazy_function<void(curl_slist*)>(kCurl, "curl_slist_free_all");
    if (f) f(list);
}

// The option's type is in its number range, as libcurl itself reads its argument.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    // The type is variadic like the real function, since a variadic call may pass its arguments
    // differently from a fixed one.
    static auto* f = lazy_function<CURLcode(CURL*, CURLoption, ...)>(kCurl, "curl_easy_setopt");
    if (!f) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    // The ranges start at 0 for long, 10000 for object pointers, 20000 for functions, 30000 for
    // curl_off_t and 40000 for blobs. CURLOPT_URL is 10002, so it fails this test and is read as a
    // pointer below.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = f(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_OFF_T) {
        // Callbacks, from 20000 on, come through here too, carried as void*.
        result = f(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = f(curl, option, va_arg(args, curl_off_t));
    } else {
        result = f(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every info item is read into the pointer given.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static auto* f = lazy_function<CURLcode(CURL*, CURLINFO, ...)>(kCurl, "curl_easy_getinfo");
    if (!f) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    // The target may be a long*, a char** or another pointer, depending on info; it is passed on
    // without being read here.
    void* target = va_arg(args, void*);
    va_end(args);
    return f(curl, info, target);
}

}  // extern "C"
