// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a material file for the profile upload: a path ending in ".docx" (exact lower
// case) is a Word document whose body paragraphs are joined with "\n"; anything else is
// strict UTF-8 text with line ends normalised to "\n". Throws Error with the reason.
#include <QString>

namespace tessomir::ui {

QString read_material_file(const QString& path);

}  // namespace tessomir::ui
