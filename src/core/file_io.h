// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-file reads and atomic rewrites; failures throw Error with the reason.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>

namespace tessomir {

// Receives a file's bytes piece by piece, in order.
using ByteSink = std::function<void(const char* data, size_t size)>;

// An atomic rewrite writes "<file>.tessomir-save-<six letters>" first and renames it over the
// file: a name nobody gives a copy of their own, so what an interrupted save leaves behind is
// known for ours (core/leftover_saves).
inline constexpr const char* kTemporarySaveMark = ".tessomir-save-";
inline constexpr int kTemporarySaveLetters = 6;
QString temporary_save_name(const QString& target, const QString& letters);

// Reads a whole file; throws Error with the reason when it cannot be read.
QByteArray read_file(const QString& path);
// Replaces a file atomically (the temporary file above, flushed to the disk, then renamed over
// it): on failure the previous content stays and Error is thrown with the reason.
void write_file_atomic(const QString& path, const QByteArray& bytes);
// The same atomic replacement for bytes made while they are written: `produce` hands them to
// the sink it is given, piece by piece (copied, and written on a thread of their own while the
// next is made), and the file holds them all once this returns. A failed piece throws Error
// from a later call of the sink or at the end (the temporary file is discarded, the previous
// content stays); an exception from `produce` does the same and passes through unchanged.
void write_file_atomic_streamed(const QString& path, const std::function<void(const ByteSink&)>& produce);

}  // namespace tessomir
