// SPDX-License-Identifier: GPL-3.0-or-later
// The client library on its own: the current client across store reloads and selections.
#include "engine/client_library.h"
#include "engine_harness.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

class Library : public ::testing::Test {
protected:
    // Rewrites the profile file from outside, as the client manager's store copy would.
    void store_names(std::initializer_list<const char*> names) {
        QFile::remove(clients_file);
        ClientRepository other(clients_file);
        for (const char* n : names) other.add(std::make_shared<ClientProfile>(profile_named(QString::fromUtf8(n))));
    }
    TempHome home;
    QString clients_file = home.file(QStringLiteral("clients.json"));
    QString rounds_file = home.file(QStringLiteral("client_mode_sessions.json"));
};

TEST_F(Library, StartsOnTheFirstProfileOrNone) {
    {
        ClientLibrary empty(clients_file, rounds_file);
        EXPECT_FALSE(empty.current_client());
        EXPECT_EQ(empty.client_button_label(), QStringLiteral("👥 选择来访者"));
    }
    store_names({"甲", "乙"});
    ClientLibrary library(clients_file, rounds_file);
    ASSERT_TRUE(library.current_client());
    EXPECT_EQ(library.current_client(), library.clients().front());
    EXPECT_EQ(library.client_button_label(), QStringLiteral("👥 甲"));
    EXPECT_FALSE(library.current_client_used());
}

TEST_F(Library, ARecordHeldFromBeforeAReloadIsReFoundByName) {
    store_names({"甲", "乙"});
    ClientLibrary library(clients_file, rounds_file);
    const std::shared_ptr<ClientProfile> old_yi = library.clients().at(1);

    store_names({"乙", "丙"});
    library.refresh_client_list();
    // 甲 is gone from the store: the current record stays as it was, but the store lacks it.
    EXPECT_EQ(library.current_client()->name, QStringLiteral("甲"));
    EXPECT_FALSE(library.stores(library.current_client()));

    // The old 乙 is replaced by the store's record of the same name.
    EXPECT_EQ(library.select_client(old_yi), library.client_repo().at(0));
    EXPECT_NE(library.current_client(), old_yi);
    EXPECT_TRUE(library.stores(library.current_client()));

    // A profile the store has never heard of stays as given.
    auto stranger = std::make_shared<ClientProfile>(profile_named(QStringLiteral("丁")));
    EXPECT_EQ(library.select_client(stranger), stranger);
    EXPECT_FALSE(library.stores(stranger));
}

TEST_F(Library, TheClientInUseIsSetApartFromTheCurrentOne) {
    store_names({"甲"});
    ClientLibrary library(clients_file, rounds_file);
    library.use_client(library.current_client());
    store_names({"甲"});
    library.refresh_client_list();
    // The reload re-points the current client, not the one the live conversation was opened with.
    EXPECT_NE(library.current_client(), library.current_client_used());
    EXPECT_EQ(library.current_client_used()->name, QStringLiteral("甲"));
    library.use_client(nullptr);
    EXPECT_FALSE(library.current_client_used());
}

}  // namespace
}  // namespace tessomir::test
