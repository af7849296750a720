#pragma once
// A system library's functions looked up at run time into a table of pointers instead of linked,
// so the program starts without loading the library; pointers only, so no symbol of ours
// shadows the library's.
#include <QLibrary>
#include <QString>
#include <optional>
#include <type_traits>

namespace tessomir {

template <typename Api>
struct FunctionTable {
    std::optional<Api> api;   // empty when the library or one of its functions is missing
    QString error;            // why, when empty
};

// Loads `file` (a path or a soname such as "libcurl.so.4") and lets `fill(api, resolve)` look up
// every function with `resolve("name", api.member)`. The error names the first one missing. The
// library stays loaded for the life of the process.
template <typename Api, typename Fill>
FunctionTable<Api> load_function_table(const QString& file, Fill&& fill) {
    FunctionTable<Api> result;
    QLibrary library(file);
    if (!library.load()) {
        result.error = library.errorString();
        return result;
    }
    Api api{};
    QString missing;
    auto resolve = [&](const char* name, auto& target) {
        target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(library.resolve(name));
        if (!target && missing.isEmpty()) missing = QString::fromLatin1(name);
    };
    fill(api, resolve);
    if (!missing.isEmpty()) {
        result.error = QStringLiteral("%1: no function %2").arg(file, missing);
        return result;   // the QLibrary object goes, the library stays mapped: harmless
    }
    result.api = api;
    return result;
}

}  // namespace tessomir
