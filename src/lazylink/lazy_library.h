#pragma once
// Shared libraries that only some actions need (libcurl for the first request, PortAudio for
// the first recording or playback) are opened on the first call instead of at program start,
// which keeps their dependency trees out of the start-up time and the resident set. The
// forwarding functions in curl_forward.cpp and portaudio_forward.cpp stand in for the library's
// own entry points, so their callers are written against the library's ordinary API.

namespace tessomir::lazylink {

// The address of `name` in the library with soname `soname`, opened at the first request
// (thread-safe); nullptr when the library or the symbol is missing. A missing library is
// reported once on the standard error stream.
void* find_symbol(const char* soname, const char* name);

// The function of type F named `name`, looked up once per call site.
template <class F>
F* lazy_function(const char* soname, const char* name) {
    return reinterpret_cast<F*>(find_symbol(soname, name));
}

}  // namespace tessomir::lazylink
