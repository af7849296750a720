#include "core/stores.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/logging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tessomir {
namespace {

const QString kClientsLoadFailed = QStringLiteral("加载来访者数据失败: %1");
const QString kClientsSaveFailed = QStringLiteral("保存来访者数据失败: %1");
const QString kRoundsLoadFailed = QStringLiteral("加载来访者模式咨询记录失败: %1");
const QString kRoundsSaveFailed = QStringLiteral("保存来访者模式咨询记录失败: %1");

// Reads the store file into records. A missing file is an empty list; any other failure
// throws with the reason.
template <typename Record>
std::vector<std::shared_ptr<Record>> read_records(const QString& path) {
    std::vector<std::shared_ptr<Record>> records;
    if (!QFileInfo::exists(path)) {
        return records;
    }
    const Json document = parse_json(read_file(path));
    if (!document.is_array()) {
        throw Error(QStringLiteral("顶层应为 JSON 数组"));
    }
    records.reserve(document.size());
    for (const auto& element : document) {
        records.push_back(std::make_shared<Record>(Record::from_dict(element)));
    }
    return records;
}

template <typename Record>
QByteArray write_records(const std::vector<std::shared_ptr<Record>>& records) {
    Json document = Json::array();
    for (const auto& record : records) {
        document.push_back(record->to_dict());
    }
    const std::string bytes = dump_pretty(document);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Copies a file that could not be loaded to "<path>.unreadable-YYYYMMDD-HHMMSS" (with
// "-2", "-3", … added when that name is taken), so the first rewrite destroys nothing.
void preserve_unreadable(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return;
    }
    const QString base = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = base + QStringLiteral("-%1").arg(n);
    }
    QFile source(path);
    if (!source.copy(target)) {
        throw Error(QStringLiteral("无法备份无法读取的文件 %1: %2").arg(path, source.errorString()));
    }
}

// The load/save rules both stores share.
template <typename Record>
struct RecordList {
    QString path;
    std::vector<std::shared_ptr<Record>> records;
    bool unreadable_on_disk = false;   // the last load failed and the file is not yet copied aside

    void load(const QString& error_line) {
        try {
            records = read_records<Record>(path);
            unreadable_on_disk = false;
        } catch (const std::exception& e) {
            records.clear();
            unreadable_on_disk = true;
            qCCritical(lcStore).noquote() << error_line.arg(QString::fromUtf8(e.what()));
        }
    }

    void save(const QString& error_line) {
        try {
            if (unreadable_on_disk) {
                preserve_unreadable(path);
                unreadable_on_disk = false;
            }
            write_file_atomic(path, write_records(records));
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
    impl_->records.push_back(std::move(profile));
    save();
}

void ClientRepository::delete_at(int index) {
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
