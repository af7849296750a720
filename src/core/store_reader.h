#pragma once
// Typed reader of the two store files: parses clients.json / client_mode_sessions.json straight
// into records, with a generic Json value only for the open mappings (analysis, scale_scores,
// state_after). Accepts exactly what parse_json + from_dict accept, nesting limit aside.
#include "core/records.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace tessomir {

// A store document nested deeper than this (arrays and objects) is unreadable.
inline constexpr int kStoreMaxDepth = 256;

// Reads a whole file into a buffer with the spare capacity the reader scans past the end;
// throws Error with the reason when it cannot be read.
QByteArray read_store_file(const QString& path);

// Parse a whole store document. Throws Error naming what is wrong; the list is all or nothing.
// Bytes without the spare capacity of read_store_file are copied once.
std::vector<std::shared_ptr<ClientProfile>> parse_client_profiles(const QByteArray& bytes);
std::vector<std::shared_ptr<Session>> parse_sessions(const QByteArray& bytes);

}  // namespace tessomir
