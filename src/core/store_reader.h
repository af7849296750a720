// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reader of the two store files: one simdjson On-Demand pass over clients.json /
// client_mode_sessions.json straight into the records, by their member tables
// (record_schema.h), with a generic Json value only for the open mappings (analysis,
// scale_scores, state_after).
#include "core/json_depth.h"
#include "core/records.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace tessomir {

// A store document nested deeper than this (arrays and objects) is unreadable.
inline constexpr int kStoreMaxDepth = kMaxJsonDepth;

// Read and parse a whole store file; throws Error with the reason when it cannot be read or
// parsed. The list is all or nothing.
std::vector<std::shared_ptr<ClientProfile>> read_client_profiles_file(const QString& path);
std::vector<std::shared_ptr<Session>> read_sessions_file(const QString& path);

// Parse a whole store document. Throws Error naming what is wrong; the list is all or nothing.
// Bytes without spare capacity for the parser's look-ahead are copied once.
std::vector<std::shared_ptr<ClientProfile>> parse_client_profiles(const QByteArray& bytes);
std::vector<std::shared_ptr<Session>> parse_sessions(const QByteArray& bytes);

}  // namespace tessomir
