#pragma once
// Typed reader of the two store files: parses clients.json / client_mode_sessions.json straight
// into records, with a generic Json value only for the open mappings (analysis, scale_scores,
// state_after). Accepts exactly what parse_json + from_dict accept, nesting limit aside.
#include "core/json_depth.h"
#include "core/records.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace tessomir {

// A store document nested deeper than this (arrays and objects) is unreadable.
inline constexpr int kStoreMaxDepth = kMaxJsonDepth;

// The two ways through a store document. Whole reads it in one pass, with the whole document
// and the parser's index of it in memory. Elements reads the objects of its top-level array
// apart, on several threads, where the layout shows where they lie (element_spans.h), each
// thread holding one object's bytes (read from a file piece by piece on Unix); when anything
// fails there the document is read whole after all, so the records, and the failure with its
// text, are always those of the whole reading.
enum class StoreReadWay { Whole, Elements };

struct StoreReadOptions {
    std::optional<StoreReadWay> way;   // unset: Elements for documents of kElementsFromBytes and more
    int threads = 0;                   // for Elements; 0 picks by size and cores
    StoreReadWay* taken = nullptr;     // when set, receives the way that gave the records
};

// Smaller documents are read whole unless asked otherwise: they take a millisecond or two.
inline constexpr std::size_t kElementsFromBytes = std::size_t{1} << 20;

// Read and parse a whole store file; throws Error with the reason when it cannot be read or
// parsed. The list is all or nothing.
std::vector<std::shared_ptr<ClientProfile>> read_client_profiles_file(const QString& path,
                                                                      const StoreReadOptions& options = {});
std::vector<std::shared_ptr<Session>> read_sessions_file(const QString& path, const StoreReadOptions& options = {});

// Parse a whole store document. Throws Error naming what is wrong; the list is all or nothing.
// Bytes without spare capacity for the reader's look-ahead are copied once.
std::vector<std::shared_ptr<ClientProfile>> parse_client_profiles(const QByteArray& bytes,
                                                                  const StoreReadOptions& options = {});
std::vector<std::shared_ptr<Session>> parse_sessions(const QByteArray& bytes, const StoreReadOptions& options = {});

}  // namespace tessomir
