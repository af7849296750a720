// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/stores.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/store_reader.h"
#include "core/store_writer.h"
#include "core/unreadable_copy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tessomir {
namespace {

// Keeps two ordered lists of shared records in memory, each backed by one file that is read whole
// and rewritten whole. Both stores set a path on the same list template and load it on
// construction; adding or deleting changes the list first and then saves. A failed load leaves an
// empty list and a raised flag, and the next save copies the file aside before overwriting it.
// Load failures are logged and noted without being thrown on, while save failures are logged and
// thrown as Error.
const QString kClientsLoadFailed = QStringLiteral("加载来访者数据失败: %1");
const QString kClientsSaveFailed = QStringLiteral("保存来访者数据失败: %1");
const QString kRoundsLoadFailed = QStringLiteral("加载来访者模式咨询记录失败: %1");
const QString kRoundsSaveFailed = QStringLiteral("保存来访者模式咨询记录失败: %1");

// The typed reader and writer of each record kind.
std::vector<std::shared_ptr<ClientProfile>> read_file_records(const QString& path, const ClientProfile*) {
    return read_client_profiles_file(path);
}
std::vector<std::shared_ptr<Session>> read_file_records(const QString& path, const Session*) {
    return read_sessions_file(path);
}
void write_records_file(const QString& path, const std::vector<std::shared_ptr<ClientProfile>>& records) {
    write_client_profiles_file(path, records);
}
void write_records_file(const QString& path, const std::vector<std::shared_ptr<Session>>& records) {
    write_sessions_file(path, records);
}

// Reads the store file into records. A missing file is an empty list; any other failure
// throws with the reason.
template <typename Record>
std::vector<std::shared_ptr<Record>> read_records(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return {};
    }
    // The null pointer is only a tag: its type selects the read_file_records overload, and neither
    // overload looks at its value.
    return read_file_records(path, static_cast<const Record*>(nullptr));
}

// The load/save rules both stores share.
template <typename Record>
struct RecordList {
    QString path;
    std::vector<std::shared_ptr<Record>> records;
    bool unreadable_on_disk = false;   // the last load failed and the file is not yet copied aside

    void load(const QString& error_line) {
        try {
            // The list is assigned only once the whole read has returned, so a failure part way
            // never leaves half a file in it.
            records = read_records<Record>(path);
            unreadable_on_disk = false;
        } catch (const std::exception& e) {
            records.clear();
            // Without this flag the next save would replace the unreadable file with the now empty
            // list plus whatever was added since.
            unreadable_on_disk = true;
            note_unreadable(path, QString::fromUtf8(e.what()));
            qCCritical(lcStore).noquote() << error_line.arg(QString::fromUtf8(e.what()));
        }
    }

    void save(const QString& error_line) {
        try {
            if (unreadable_on_disk) {
                // The copy comes first and the flag is cleared after it. If the copy throws, the
                // write below is not reached and the flag stays set, so a later save tries the
                // copy again.
                preserve_unreadable(path);
                unreadable_on_disk = false;
            }
            write_records_file(path, records);
        } catch (const std::exception& e) {
            const QString reason = QString::fromUtf8(e.what());
            qCCritical(lcStore).noquote() << error_line.arg(reason);
            throw Error(reason);
        }
    }

    void remove(int index) {
        if (index < 0 || index >= static_cast<int>(records.size())) {
            return;
        }
        // Later records move down by one: removing index 1 from three records puts the former
        // index 2 at 1, so indexes held by callers go stale.
        records.erase(records.begin() + index);
    }
};

}  // namespace

// ---- ClientRepository ----

struct ClientRepository::Impl : RecordList<ClientProfile> {};

ClientRepository::ClientRepository(QString path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->load(kClientsLoadFailed);
}

ClientRepository::~ClientRepository() = default;

void ClientRepository::save() {
    impl_->save(kClientsSaveFailed);
}

// Changes not yet saved are dropped. Records handed out earlier stay alive through their shared
// pointers but no longer belong to the list, so edits to them are not saved.
void ClientRepository::reload() {
    impl_->load(kClientsLoadFailed);
}

std::vector<std::shared_ptr<ClientProfile>> ClientRepository::get_all() const {
    return impl_->records;
}

void ClientRepository::add(std::shared_ptr<ClientProfile> profile) {
    if (!profile) {
        return;
    }
    // The profile joins the list before the write, so when save() throws it is still in memory and
    // goes out with the next save that succeeds.
    impl_->records.push_back(std::move(profile));
    save();
}

void ClientRepository::delete_at(int index) {
    // Checked here as well as in remove(), because otherwise an index out of range would still
    // rewrite the file.
    if (index < 0 || index >= count()) {
        return;
    }
    impl_->remove(index);
    save();
}

int ClientRepository::count() const {
    return static_cast<int>(impl_->records.size());
}

std::shared_ptr<ClientProfile> ClientRepository::at(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return impl_->records[static_cast<size_t>(index)];
}

const QString& ClientRepository::path() const {
    return impl_->path;
}

// ---- ClientModeSessionStore ----

struct ClientModeSessionStore::Impl : RecordList<Session> {};

ClientModeSessionStore::ClientModeSessionStore(QString path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->load(kRoundsLoadFailed);
}

ClientModeSessionStore::~ClientModeSessionStore() = default;

void ClientModeSessionStore::save() {
    impl_->save(kRoundsSaveFailed);
}

std::vector<std::shared_ptr<Session>> ClientModeSessionStore::get_all() const {
    return impl_->records;
}

// Derived from the list length rather than from the sessions: an empty store gives 1, three
// sessions give 4.
int ClientModeSessionStore::get_next_round_number() const {
    return count() + 1;
}

void ClientModeSessionStore::add(std::shared_ptr<Session> session) {
    if (!session) {
        return;
    }
    impl_->records.push_back(std::move(session));
    save();
}

void ClientModeSessionStore::delete_at(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    impl_->remove(index);
    save();
}

int ClientModeSessionStore::count() const {
    return static_cast<int>(impl_->records.size());
}

const QString& ClientModeSessionStore::path() const {
    return impl_->path;
}

}  // namespace tessomir
