// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tessomir {
namespace {

UINT g_parent_code_page = 0;

// The console is the parent's: its code page goes back to what it was when we end.
void restore_code_page() { SetConsoleOutputCP(g_parent_code_page); }

bool is_open(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void prepare_console() {
    // A GUI-subsystem program gets no console of its own: streams the parent redirected (a
    // file, a pipe) are handles already and stay; otherwise the parent's console, if any.
    if (!is_open(STD_OUTPUT_HANDLE) && !is_open(STD_ERROR_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // The program's bytes unchanged, as on Linux: no "\r" put before each "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A failure to switch is ignored: output then keeps the console's code page.
    g_parent_code_page = GetConsoleOutputCP();
    if (g_parent_code_page != 0 && g_parent_code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restore_code_page);
    }
}

}  // namespace tessomir
