// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON value type by name only, for headers that do not touch its members.
#include <nlohmann/json_fwd.hpp>

namespace tessomir {

using Json = nlohmann::ordered_json;

}  // namespace tessomir
