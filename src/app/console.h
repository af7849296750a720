// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The standard streams the program's --help, --version and messages are written to.

namespace tessomir {

// Makes standard output and error carry UTF-8 to where the program was started from. On
// Windows the program is of the GUI subsystem: started from a console with its streams not
// redirected, it attaches to that console (console_win.cpp).
void prepare_console();

}  // namespace tessomir
