// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pretty writer of the two store files straight from the records, by their member tables
// (record_schema.h): the bytes of dump_pretty(to_dict …) without building the tree, either as
// one buffer or streamed in chunks into an atomic rewrite of the file.
#include "core/file_io.h"
#include "core/records.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace tessomir {

QByteArray write_client_profiles(const std::vector<std::shared_ptr<ClientProfile>>& profiles);
QByteArray write_sessions(const std::vector<std::shared_ptr<Session>>& sessions);

// The same bytes handed to `sink` in pieces of about kStoreChunkBytes as they are made, so a
// save never holds the whole file in memory.
inline constexpr size_t kStoreChunkBytes = size_t{1} << 20;
void write_client_profiles(const std::vector<std::shared_ptr<ClientProfile>>& profiles, const ByteSink& sink);
void write_sessions(const std::vector<std::shared_ptr<Session>>& sessions, const ByteSink& sink);

// Atomic rewrites of a store file (write_file_atomic_streamed), written while they are made.
void write_client_profiles_file(const QString& path, const std::vector<std::shared_ptr<ClientProfile>>& profiles);
void write_sessions_file(const QString& path, const std::vector<std::shared_ptr<Session>>& sessions);

}  // namespace tessomir
