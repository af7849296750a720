// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/padded_map.h"

namespace tessomir {

// A Windows view of a file cannot reach past its end, and the parser needs spare bytes there:
// the file is read instead.
PaddedMap::PaddedMap(const QFile&, size_t) {}

PaddedMap::~PaddedMap() = default;

void PaddedMap::release_before(const char*) {}

}  // namespace tessomir
