// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two record stores. Each owns its ordered list and rewrites its whole file on every
// change. Records are shared: get_all() copies the list, not the records, so a record
// obtained from it is the store's own until the next reload().
#include "core/records.h"

#include <QString>
#include <memory>
#include <vector>

namespace tessomir {

class ClientRepository {
public:
    // Loads the file; a missing file gives an empty store silently, an unreadable one an
    // empty store and the error line. The unreadable file is copied aside before the first
    // rewrite.
    explicit ClientRepository(QString path);

    void save();                       // throws Error after logging the error line
    void reload();                     // new records replace the old ones
    std::vector<std::shared_ptr<ClientProfile>> get_all() const;
    void add(std::shared_ptr<ClientProfile> profile);   // appends, then saves
    void delete_at(int index);         // out of range: nothing
    int count() const;
    std::shared_ptr<ClientProfile> at(int index) const;
    const QString& path() const;

    ~ClientRepository();
    ClientRepository(const ClientRepository&) = delete;
    ClientRepository& operator=(const ClientRepository&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class ClientModeSessionStore {
public:
    explicit ClientModeSessionStore(QString path);

    void save();
    std::vector<std::shared_ptr<Session>> get_all() const;
    int get_next_round_number() const;  // count + 1
    void add(std::shared_ptr<Session> session);
    void delete_at(int index);
    int count() const;
    const QString& path() const;

    ~ClientModeSessionStore();
    ClientModeSessionStore(const ClientModeSessionStore&) = delete;
    ClientModeSessionStore& operator=(const ClientModeSessionStore&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessomir
