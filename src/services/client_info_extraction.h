// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile draft of a material upload: the instruction to the model and the tolerant
// reading of its reply into the upload's mapping.
#include "core/json_fwd.h"

#include <QString>

namespace tessomir {

// The system instruction: reply with one JSON object of the eight profile keys.
QString client_info_instruction();

// Reads a model reply into the mapping: salvages the JSON object (code fence, prose around
// it, bare keys, single quotes, trailing commas), keeps only the eight keys, turns "age"
// into an integer (also from text such as "35岁"), "gender" into "男性"/"女性" when the reply
// names one, "scale_scores" into a mapping of numbers. Unusable members are left out so that
// the caller's defaults apply. Throws Error when the reply holds no JSON object.
Json parse_client_info_reply(const QString& reply);

}  // namespace tessomir
