/*
 * Opens a library by soname on first use and looks up symbols in it, with one handle per soname
 * kept in a map under a mutex.
 */
#include "lazylink/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace tessomir::lazylink {

void* find_symbol(const char* soname, const char* name) {
    static std::mutex mutex;
    static std::map<std::string, void*> handles;
    void* handle = nullptr;
    {
        std::lock_guard lock(mutex);
        auto it = handles.find(soname);
        if (it == handles.end()) {
            // RTLD_NOW makes an unresolved function fail here and not in a later call.
            handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                std::fprintf(stderr, "无法加载 %s: %s\n", soname, dlerror());
            }
            // A null handle is stored too, so a failed open is neither tried nor reported again.
            it = handles.emplace(soname, handle).first;
        }
        handle = it->second;
    }
    return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace tessomir::lazylink
