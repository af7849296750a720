// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/docx_package.h"

#include "core/error.h"

#include <memory>
#include <zip.h>

namespace tessomir::docx {
namespace {

// Packs named parts into a zip archive held in memory and reads such an archive back, with libzip
// failures turned into Error. Building adds the parts to an archive that sits on a growable buffer
// source; closing the archive writes the zip into that buffer, which is then read out. Reading
// opens the archive over the reader's own bytes and hands out one part at a time, in chunks or
// whole. Both directions normalise part names the same way, so "/word/document.xml" and
// "word/document.xml" mean the same entry.
QString libzip_error_text(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

// Part names inside a package never start with a slash; relationship targets may.
QByteArray entry_name(const QString& name) {
    QString n = name;
    while (n.startsWith(QLatin1Char('/'))) {
        n.remove(0, 1);
    }
    return n.toUtf8();
}

}  // namespace

QByteArray build_package(const std::vector<std::pair<QString, QByteArray>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) {
        const QString text = libzip_error_text(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("无法创建文档压缩包: %1").arg(text));
    }
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        const QString text = libzip_error_text(&error);
        zip_error_fini(&error);
        zip_source_free(target);
        throw Error(QStringLiteral("无法创建文档压缩包: %1").arg(text));
    }
    // From here the archive owns the source, so the failure paths below go through the archive and
    // not through this error object.
    zip_error_fini(&error);
    // The archive closes into the buffer source; keep the source alive past zip_close.
    zip_source_keep(target);

    auto fail = [&](const QString& what) {
        // The message belongs to the archive, so it is copied before zip_discard frees it. The
        // discard drops the archive's reference to the target and zip_source_free drops the one
        // kept above.
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        throw Error(QStringLiteral("%1: %2").arg(what, text));
    };
    for (const auto& [name, data] : parts) {
        // The part bytes outlive zip_close (they are the caller's), so no copy is needed.
        zip_source_t* source = zip_source_buffer(archive, data.constData(),
                                                 static_cast<zip_uint64_t>(data.size()), 0);
        if (source == nullptr) {
            fail(QStringLiteral("无法写入文档部件 %1").arg(name));
        }
        if (zip_file_add(archive, entry_name(name).constData(), source,
                         ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A successful zip_file_add takes over the source; after a failure it still belongs to
            // this function.
            zip_source_free(source);
            fail(QStringLiteral("无法写入文档部件 %1").arg(name));
        }
    }
    // Compression and writing happen here, not in the loop above. A failed close leaves the
    // archive open, so fail can still read its message and discard it.
    if (zip_close(archive) < 0) {
        fail(QStringLiteral("无法生成文档压缩包"));
    }

    QByteArray out;
    if (zip_source_open(target) < 0) {
        zip_source_free(target);
        throw Error(QStringLiteral("无法读取生成的文档压缩包"));
    }
    char chunk[65536];
    zip_int64_t n = 0;
    while ((n = zip_source_read(target, chunk, sizeof chunk)) > 0) {
        out.append(chunk, static_cast<qsizetype>(n));
    }
    zip_source_close(target);
    zip_source_free(target);
    if (n < 0) {
        throw Error(QStringLiteral("无法读取生成的文档压缩包"));
    }
    return out;
}

// The archive reads from bytes_, not from the argument, so the member has to live as long as
// archive_. If opening fails, the constructor throws with nothing left to release, since the
// destructor will not run.
PackageReader::PackageReader(const QByteArray& bytes) : bytes_(bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes_.constData(),
                                                     static_cast<zip_uint64_t>(bytes_.size()), 0, &error);
    if (source != nullptr) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (archive_ == nullptr) {
            zip_source_free(source);
        }
    }
    if (archive_ == nullptr) {
        const QString text = libzip_error_text(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("不是有效的 Word 文档（%1）").arg(text));
    }
    zip_error_fini(&error);
}

PackageReader::~PackageReader() {
    if (archive_ != nullptr) {
        zip_discard(archive_);
    }
}

bool PackageReader::has_part(const QString& name) const {
    return zip_name_locate(archive_, entry_name(name).constData(), 0) >= 0;
}

// Chunks hold at most 65536 bytes. A decompression error may surface only after earlier chunks
// have reached the sink, so its result counts only once this returns normally.
void PackageReader::stream_part(const QString& name,
                                const std::function<void(const QByteArray&)>& sink) const {
    zip_file_t* opened = zip_fopen(archive_, entry_name(name).constData(), 0);
    if (opened == nullptr) {
        throw Error(QStringLiteral("不是有效的 Word 文档（缺少 %1）").arg(name));
    }
    // The sink may throw (a malformed part); the file is closed either way.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(opened, zip_fclose);
    char chunk[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(file.get(), chunk, sizeof chunk)) > 0) {
        sink(QByteArray(chunk, static_cast<qsizetype>(n)));
    }
    if (n < 0) {
        throw Error(QStringLiteral("不是有效的 Word 文档（%1: %2）")
                        .arg(name, QString::fromUtf8(zip_file_strerror(file.get()))));
    }
}

QByteArray PackageReader::read_part(const QString& name) const {
    QByteArray all;
    stream_part(name, [&all](const QByteArray& chunk) { all.append(chunk); });
    return all;
}

}  // namespace tessomir::docx
