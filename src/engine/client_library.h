// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client profiles the counsellor role works with: the profile store, the current client,
// the client the live conversation uses, and the store of the client-mode rounds.
#include "core/records.h"
#include "core/stores.h"

#include <QString>
#include <memory>
#include <vector>

namespace tessomir {

class ClientLibrary {
public:
    // Loads both stores; the first stored profile becomes the current client.
    ClientLibrary(const QString& clients_file, const QString& client_mode_file);

    // The stores, for the dialogs that edit them.
    ClientRepository& client_repo() { return *client_repo_; }
    const ClientRepository& client_repo() const { return *client_repo_; }
    ClientModeSessionStore& client_mode_store() { return *client_mode_store_; }
    const ClientModeSessionStore& client_mode_store() const { return *client_mode_store_; }

    const std::vector<std::shared_ptr<ClientProfile>>& clients() const { return clients_; }
    const std::shared_ptr<ClientProfile>& current_client() const { return current_client_; }
    const std::shared_ptr<ClientProfile>& current_client_used() const { return current_client_used_; }

    // Makes the store's record of `profile` the current client (a reload replaces every
    // record, so one held from before is re-found by name); returns it.
    const std::shared_ptr<ClientProfile>& select_client(std::shared_ptr<ClientProfile> profile);
    // Reloads the store; the current client is re-found by name, else the first profile
    // becomes current, else there is none.
    void refresh_client_list();
    // The conversation now uses `profile` (null: a client without a profile).
    void use_client(std::shared_ptr<ClientProfile> profile) { current_client_used_ = std::move(profile); }
    // True when the store still holds this very record.
    bool stores(const std::shared_ptr<ClientProfile>& profile) const;
    // The client button's text: "👥 {name}" or "👥 选择来访者".
    QString client_button_label() const;

private:
    std::shared_ptr<ClientProfile> store_record_of(std::shared_ptr<ClientProfile> profile) const;

    std::unique_ptr<ClientRepository> client_repo_;
    std::unique_ptr<ClientModeSessionStore> client_mode_store_;
    std::vector<std::shared_ptr<ClientProfile>> clients_;
    std::shared_ptr<ClientProfile> current_client_;
    std::shared_ptr<ClientProfile> current_client_used_;
};

}  // namespace tessomir
