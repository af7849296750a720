// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_io.h"

#include "core/dir_sync.h"
#include "core/file_replace.h"

#include "core/error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace tessomir {

QString temporary_save_name(const QString& target, const QString& letters) {
    return target + QLatin1String(kTemporarySaveMark) + letters;
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return bytes;
}

namespace {

// Hands pieces to `write_piece` on a thread of its own, so that making the next piece and the
// kernel's copying and disk submission of the last one overlap. Pieces are copied; at most two
// wait, so the memory stays at a few pieces. The first failure of `write_piece` stops the
// writing and comes back to the maker at its next push() or at finish().
class BackgroundPieces {
public:
    explicit BackgroundPieces(std::function<void(const char*, size_t)> write_piece)
        : write_piece_(std::move(write_piece)), thread_([this] { run(); }) {}

    // Stops and joins; pieces not yet written are dropped (the save is being abandoned).
    ~BackgroundPieces() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        changed_.notify_all();
        thread_.join();
    }

    void push(const char* data, size_t size) {
        std::vector<char> piece;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return failure_ || queue_.size() < kWaiting; });
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            if (!spare_.empty()) {
                piece = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (piece.capacity() < size) {
            piece.reserve(size + size / 8);   // pieces differ by a few bytes: no regrowth for each
        }
        piece.assign(data, data + size);
        {
            std::lock_guard lock(mutex_);
            // The writer may have failed while the piece was copied: that failure is the answer.
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            queue_.push_back(std::move(piece));
        }
        changed_.notify_all();
    }

    // Waits until every piece is written; throws the first failure.
    void finish() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failure_ || (queue_.empty() && !writing_); });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    static constexpr size_t kWaiting = 2;

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;   // stopped
            }
            if (failure_) {
                queue_.clear();   // nothing is written after a failure
                continue;
            }
            std::vector<char> piece = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            std::exception_ptr failure;
            try {
                write_piece_(piece.data(), piece.size());
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            writing_ = false;
            if (failure && !failure_) {
                failure_ = failure;   // the first failure is the one the save reports
            }
            if (failure_) {
                queue_.clear();
            }
            spare_.push_back(std::move(piece));
            changed_.notify_all();
        }
    }

    std::function<void(const char*, size_t)> write_piece_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> queue_;
    std::vector<std::vector<char>> spare_;
    std::exception_ptr failure_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;   // last: started once everything it uses exists
};

// The file an atomic rewrite writes first, under a name of our own beside the target
// (temporary_save_name); it goes when the save does not reach the rename.
class TemporarySave {
public:
    explicit TemporarySave(const QString& target) {
        // The rename replaces the file a link points to, as an editor's save would.
        const QFileInfo info(target);
        target_ = info.isSymLink() ? info.symLinkTarget() : target;
        // A file the user made read-only is not replaced behind their back.
        if (QFileInfo::exists(target_) && !QFileInfo(target_).isWritable()) {
            throw Error(QStringLiteral("%1: %2").arg(target, QStringLiteral("文件只读")));
        }
        // A new name each time, never an existing file (NewOnly): a collision draws again.
        for (int attempt = 0; attempt < 16; ++attempt) {
            file_.setFileName(temporary_save_name(target_, random_letters()));
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
            if (!file_.exists()) break;   // not a collision: the directory refuses
        }
        if (!file_.isOpen()) {
            throw Error(QStringLiteral("%1: %2").arg(target, file_.errorString()));
        }
        // The new file gets the permissions of the one it replaces (a private settings file
        // stays private); a first save keeps what the system gives a new file.
        if (QFileInfo::exists(target_)) file_.setPermissions(QFile::permissions(target_));
    }
    ~TemporarySave() {
        if (!committed_) {
            file_.close();
            QFile::remove(file_.fileName());
        }
    }
    TemporarySave(const TemporarySave&) = delete;
    TemporarySave& operator=(const TemporarySave&) = delete;

    QFile& file() { return file_; }

    // The data on the disk, then the rename over the target.
    void commit(const QString& path) {
        if (!sync_file_data(file_.handle())) {
            throw Error(QStringLiteral("%1: %2").arg(path, QStringLiteral("写入磁盘失败")));
        }
        file_.close();
        QString reason;
        if (!replace_file(file_.fileName(), target_, &reason)) {
            throw Error(QStringLiteral("%1: %2").arg(path, reason));
        }
        committed_ = true;
    }

private:
    static QString random_letters() {
        static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        QString out;
        for (int i = 0; i < kTemporarySaveLetters; ++i) {
            out += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(52)]);
        }
        return out;
    }

    QString target_;
    QFile file_;
    bool committed_ = false;
};

// The atomic rewrite of both forms; `background` writes the pieces on a thread of their own.
void write_atomic(const QString& path, const std::function<void(const ByteSink&)>& produce, bool background) {
    // Left without commit() (a failed piece, an exception from produce), the temporary file is
    // removed and the old one left alone.
    TemporarySave save(path);
    QFile& file = save.file();
    // Unbuffered, so a short write (disk full, size limit) shows here instead of a commit
    // that reports success over a truncated file.
    qint64 offered = 0;
    qint64 stored = 0;
    const auto write_piece = [&](const char* data, size_t size) {
        const qint64 wanted = static_cast<qint64>(size);
        const qint64 written = file.write(data, wanted);
        offered += wanted;
        if (written != wanted) {
            const QString reason = file.error() != QFileDevice::NoError && written < 0
                                       ? file.errorString()
                                       : QStringLiteral("写入不完整（%1/%2 字节）")
                                             .arg(stored + qMax<qint64>(written, 0))
                                             .arg(offered);
            throw Error(QStringLiteral("%1: %2").arg(path, reason));
        }
        start_writeback(file.handle(), stored, written);
        stored += written;
    };
    std::optional<BackgroundPieces> pieces;   // joined before `file` goes
    if (background) {
        try {
            pieces.emplace(write_piece);
        } catch (const std::system_error&) {
            // No thread to be had: the pieces are written as they come, as by write_file_atomic.
        }
    }
    if (pieces) {
        produce([&](const char* data, size_t size) { pieces->push(data, size); });
        pieces->finish();
    } else {
        produce(write_piece);
    }
    save.commit(path);
    sync_directory_of(path);
}

}  // namespace

void write_file_atomic(const QString& path, const QByteArray& bytes) {
    write_atomic(
        path, [&](const ByteSink& sink) { sink(bytes.constData(), static_cast<size_t>(bytes.size())); }, false);
}

void write_file_atomic_streamed(const QString& path, const std::function<void(const ByteSink&)>& produce) {
    write_atomic(path, produce, true);
}

}  // namespace tessomir
