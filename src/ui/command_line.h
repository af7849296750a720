// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's few command-line options: --help and --version print and end the program;
// an unknown option is an error (exit status 2). Runs before the window exists, so it needs
// no display.
#include <optional>

namespace tessomir::ui {

// The exit status when the options end the program here; nullopt when it is to start.
std::optional<int> handle_command_line(int argc, char** argv);

}  // namespace tessomir::ui
