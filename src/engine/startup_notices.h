// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What start-up could not read, told to the user once in one box each: data files loaded as
// unreadable (and where their copies are kept), and keys that must be entered again.
#include "core/app_config.h"
#include "core/unreadable_copy.h"

#include <QString>
#include <vector>

namespace tessomir {

class View;

// The box text for files that could not be read; "" when there are none.
QString unreadable_files_text(const std::vector<UnreadableFile>& files);
// The box text for stored keys that could not be decrypted; "" when there are none.
QString undecryptable_keys_text(const QStringList& setting_names);
// Shows the boxes for this start-up (each only when it has something to say).
void show_startup_notices(View& view, const AppConfig& config);

}  // namespace tessomir
