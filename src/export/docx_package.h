// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zip container of an Office Open XML package, over libzip. The writer builds the whole
// archive in memory (so the file can then be replaced atomically); the reader streams one part
// at a time out of the archive's bytes.
#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

struct zip;   // libzip's zip_t

namespace tessomir::docx {

// Named parts, in the order they are stored; returns the archive's bytes.
// Throws Error when libzip fails.
QByteArray build_package(const std::vector<std::pair<QString, QByteArray>>& parts);

// Read access to the parts of a package held in memory.
class PackageReader {
public:
    // Throws Error when the bytes are not a zip archive.
    explicit PackageReader(const QByteArray& bytes);
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    bool has_part(const QString& name) const;
    // Feeds the part's bytes, chunk by chunk, to the sink. Throws Error when the part is
    // missing or cannot be decompressed.
    void stream_part(const QString& name, const std::function<void(const QByteArray&)>& sink) const;
    // The whole part.
    QByteArray read_part(const QString& name) const;

private:
    QByteArray bytes_;
    ::zip* archive_ = nullptr;
};

}  // namespace tessomir::docx
