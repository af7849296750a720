// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/client_library.h"

#include "engine/texts.h"

#include <algorithm>

namespace tessomir {

// Keeps the profile list and the current client in step with the store, sharing the store's own
// record objects. A selection passes through store_record_of and a refresh matches by name, so
// that the current client is the stored object where one is found. The client in use by the
// conversation is held apart, and neither step changes it.
ClientLibrary::ClientLibrary(const QString& clients_file, const QString& client_mode_file)
    : client_repo_(std::make_unique<ClientRepository>(clients_file)) {
    clients_ = client_repo_->get_all();
    current_client_ = clients_.empty() ? nullptr : clients_.front();
    client_mode_store_ = std::make_unique<ClientModeSessionStore>(client_mode_file);
}

// Tries identity before name, so of two clients with the same name the very one given is kept.
// `profile` must not be null while the store has records, as its name is read.
std::shared_ptr<ClientProfile> ClientLibrary::store_record_of(std::shared_ptr<ClientProfile> profile) const {
    const auto all = client_repo_->get_all();
    if (std::find(all.begin(), all.end(), profile) != all.end()) return profile;
    // The first in store order; one the store lacks stays as given.
    for (const auto& p : all) {
        if (p->name == profile->name) return p;
    }
    return profile;
}

const std::shared_ptr<ClientProfile>& ClientLibrary::select_client(std::shared_ptr<ClientProfile> profile) {
    current_client_ = store_record_of(std::move(profile));
    return current_client_;
}

void ClientLibrary::refresh_client_list() {
    client_repo_->reload();
    clients_ = client_repo_->get_all();
    // When no reloaded record has the name, the pointer held before is kept.
    if (current_client_) {
        for (const auto& p : clients_) {
            if (p->name == current_client_->name) {
                current_client_ = p;
                break;
            }
        }
    } else if (!clients_.empty()) {
        current_client_ = clients_.front();
    }
}

// Compares pointers, not names: an equal profile in another object does not count.
bool ClientLibrary::stores(const std::shared_ptr<ClientProfile>& profile) const {
    const auto all = client_repo_->get_all();
    return std::find(all.begin(), all.end(), profile) != all.end();
}

QString ClientLibrary::client_button_label() const {
    return current_client_ ? QStringLiteral("👥 ") + current_client_->name : texts::CLIENT_BUTTON_NONE;
}

}  // namespace tessomir
