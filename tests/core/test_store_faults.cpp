// SPDX-License-Identifier: GPL-3.0-or-later
// The stores under hostile conditions: a save killed at any moment, a full disk, a data
// directory that cannot be written, a data file that is a directory or cannot be opened.
#include "core/app_config.h"
#include "core/custom_therapies.h"
#include "core/leftover_saves.h"
#include "core/stores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/log_capture.h"
#include "support/platform_traits.h"
#include "support/process_faults.h"
#include "support/temp_home.h"

using tessomir::ClientModeSessionStore;
using tessomir::ClientProfile;
using tessomir::ClientRepository;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Puts the stores through killed saves, size-limited writes, missing permissions and unreadable
// data files, and checks that what was on disk survives. The helper here makes a client whose
// padded text controls how large a save is. Faults that would harm the test process itself run in
// a forked child, which reports through its exit code while the parent inspects the files. Tests
// that need forks or mode bits skip themselves where the platform has none.
std::shared_ptr<ClientProfile> profile(const QString& name, int padding) {
    auto p = std::make_shared<ClientProfile>();
    p->name = name;
    p->emotion_state = QString(padding, QChar(0x5B57));   // large enough that a write takes a while
    return p;
}

// Two states the child alternates between; the file on disk must always be one of them.
struct TwoStates {
    QByteArray a;
    QByteArray b;
};

// The second repository loads the file the first one saved and adds to it, so state a holds one
// client and state b holds two. Each repository is gone before the bytes are read.
TwoStates write_two_states(const QString& path) {
    TwoStates states;
    {
        ClientRepository repo(path);
        repo.add(profile(QStringLiteral("甲"), 200000));
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    states.a = file.readAll();
    file.close();
    {
        ClientRepository repo(path);
        repo.add(profile(QStringLiteral("乙"), 300000));
    }
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    states.b = file.readAll();
    return states;
}

TEST(StoreFaults, SaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    TempHome home;
    const QString path = home.file(QStringLiteral("clients.json"));
    const TwoStates states = write_two_states(path);
    ASSERT_NE(states.a, states.b);
    int leftovers = 0;
    constexpr int kKills = 40;
    for (int kill_round = 0; kill_round < kKills; ++kill_round) {
        // The child may start from either state, depending on where the previous one was killed,
        // so it looks at the count first. With two clients it deletes the one at index 1 and
        // returns to state a; otherwise it adds the second and reaches state b. Comparing bytes
        // works because the same clients are written out the same way each time.
        tessomir::test::ForkedChild child([&] {
            // Saves the two states in turn until killed.
            ClientRepository repo(path);
            for (;;) {
                if (repo.count() == 2) {
                    repo.delete_at(1);
                } else {
                    repo.add(profile(QStringLiteral("乙"), 300000));
                }
            }
            return 0;
        });
        // The delay ranges from 5 to just under 250 milliseconds, so kills land at different
        // points of loading and saving.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(5000, 250000)));
        child.kill();
        // Waiting makes sure the child is gone before the file is read; otherwise a save could
        // still be replacing it.
        child.wait();
        QFile file(path);
        // The file must be there after each kill, so a save may not remove the old file before the
        // new one is in place.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "kill " << kill_round;
        const QByteArray now = file.readAll();
        EXPECT_TRUE(now == states.a || now == states.b) << "kill " << kill_round << ": " << now.size() << " bytes";
        // A killed save cannot tidy up, so its temporary file is removed here, and the next round
        // starts with a clean directory.
        leftovers += int(tessomir::remove_leftover_saves(home.data_dir()).size());
    }
    std::printf("%d kills, %d temporary files left behind and removed\n", kKills, leftovers);
    const QStringList rest = QDir(home.data_dir()).entryList(QDir::Files);
    EXPECT_EQ(rest, QStringList{QStringLiteral("clients.json")});
}

// A cap on file size stands in for the full disk. It is set in a child process, so the parent can
// go on reading and writing without it.
TEST(StoreFaults, FullDiskKeepsThePreviousFileOfEveryStore) {
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    TempHome home;
    const QString clients = home.file(QStringLiteral("clients.json"));
    const QString therapies = home.file(QStringLiteral("custom_therapies.json"));
    {
        ClientRepository repo(clients);
        repo.add(profile(QStringLiteral("甲"), 10));
    }
    ASSERT_TRUE(tessomir::save_custom_therapies(therapies, {QStringLiteral("叙事")}));
    const QByteArray clients_before = home.read(QStringLiteral("clients.json"));
    const QByteArray therapies_before = home.read(QStringLiteral("custom_therapies.json"));

    tessomir::test::ForkedChild child([&] {
        // The files saved beforehand are small, while each save below needs far more than 4096
        // bytes: 100000 padding characters, 3000 therapy names and a text of 10000 letters.
        tessomir::test::FileSizeLimit limit(4096);
        ClientRepository repo(clients);
        bool store_failed = false;
        // The repository reports a failed save by throwing, while the therapies and the
        // configuration return false, so the three results are gathered in different ways.
        try {
            repo.add(profile(QStringLiteral("乙"), 100000));
        } catch (const tessomir::Error&) {
            store_failed = true;
        }
        const bool therapies_failed = !tessomir::save_custom_therapies(therapies, QStringList(3000, QStringLiteral("很长的流派名称")));
        tessomir::AppConfig config(home.file(QStringLiteral("counseling_config.json")), home.key_file());
        config.pane_sashes = tessomir::Json{{"main", std::string(10000, 'x')}};
        const bool config_failed = !config.save();
        // A failed expectation in the child would not reach the parent's test result, so the
        // outcome travels as the exit code: 0 when all three saves failed, 1 otherwise.
        return store_failed && therapies_failed && config_failed ? 0 : 1;
    });
    EXPECT_EQ(child.wait(), 0) << "every save reported its failure";
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), clients_before);
    EXPECT_EQ(home.read(QStringLiteral("custom_therapies.json")), therapies_before);
    // There was no configuration file before, so a failed save must not leave a partial one under
    // the real name.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("counseling_config.json"))));
    EXPECT_TRUE(tessomir::remove_leftover_saves(home.data_dir()).isEmpty()) << "a failed save cleans up after itself";
}

// Root reads and writes whatever the mode bits say, so the permission cases cannot fail for
// root: they are skipped then.
using tessomir::test::running_as_root;

TEST(StoreFaults, ReadOnlyDataDirectoryFailsTheSaveAndKeepsTheFile) {
    if (!tessomir::test::has_mode_bits()) GTEST_SKIP() << tessomir::test::kNoModeBits;
    if (running_as_root()) GTEST_SKIP() << "root writes into a read-only directory";
    TempHome home;
    const QString clients = home.file(QStringLiteral("clients.json"));
    {
        ClientRepository repo(clients);
        repo.add(profile(QStringLiteral("甲"), 10));
    }
    const QByteArray before = home.read(QStringLiteral("clients.json"));
    // Without write permission on the directory, files in it can still be read but none can be
    // created or renamed. The data file itself stays writable, so the failure shows that a save
    // goes through a new file and does not overwrite in place.
    QFile::setPermissions(home.data_dir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    LogCapture log;
    ClientRepository repo(clients);
    EXPECT_THROW(repo.add(profile(QStringLiteral("乙"), 10)), tessomir::Error);
    EXPECT_FALSE(tessomir::save_custom_therapies(home.file(QStringLiteral("custom_therapies.json")), {QStringLiteral("x")}));
    tessomir::AppConfig config(home.file(QStringLiteral("counseling_config.json")), home.key_file());
    EXPECT_FALSE(config.save());
    // Write permission is given back so that the temporary home can be removed afterwards.
    QFile::setPermissions(home.data_dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), before);
}

struct DataFile {
    const char* name;
};
// These names must match the four files that load_and_save_all opens, because the tests expect
// exactly four failed saves.
const DataFile kDataFiles[] = {{"clients.json"}, {"client_mode_sessions.json"}, {"custom_therapies.json"}, {"counseling_config.json"}};

// Loads all four files and saves each once; returns how many saves failed.
int load_and_save_all(const TempHome& home) {
    // The caller must have made the four files unreadable beforehand, since the expectations below
    // want each store to load empty. A save counts as failed when it throws for the two stores or
    // returns false for the other two, where the negated bool adds 1.
    int failed = 0;
    ClientRepository repo(home.file(QStringLiteral("clients.json")));
    ClientModeSessionStore rounds(home.file(QStringLiteral("client_mode_sessions.json")));
    const QStringList therapies = tessomir::load_custom_therapies(home.file(QStringLiteral("custom_therapies.json")));
    tessomir::AppConfig config(home.file(QStringLiteral("counseling_config.json")), home.key_file());
    EXPECT_EQ(repo.count(), 0);
    EXPECT_EQ(rounds.count(), 0);
    EXPECT_TRUE(therapies.isEmpty());
    try { repo.save(); } catch (const tessomir::Error&) { ++failed; }
    try { rounds.save(); } catch (const tessomir::Error&) { ++failed; }
    failed += !tessomir::save_custom_therapies(home.file(QStringLiteral("custom_therapies.json")), therapies);
    failed += !config.save();
    return failed;
}

// Each directory gets a subdirectory, so it is not empty and its contents can be checked
// afterwards. All four saves have to fail, since a success would mean the directory had been
// replaced.
TEST(StoreFaults, DataFileThatIsADirectoryLoadsEmptyAndIsNeverReplaced) {
    TempHome home;
    for (const auto& f : kDataFiles) QDir().mkpath(home.file(QString::fromLatin1(f.name)) + QStringLiteral("/inside"));
    LogCapture log;
    EXPECT_EQ(load_and_save_all(home), 4);
    for (const auto& f : kDataFiles) {
        EXPECT_TRUE(QFileInfo(home.file(QString::fromLatin1(f.name)) + QStringLiteral("/inside")).isDir()) << f.name;
    }
    // Eight messages correspond to one for each of the four loads and one for each of the four
    // saves, counted over both severities.
    EXPECT_EQ(log.lines(QtCriticalMsg).size() + log.lines(QtWarningMsg).size() >= 8, true);
}

TEST(StoreFaults, DataFileWithModeZeroLoadsEmptyAndIsKeptAside) {
    if (!tessomir::test::has_mode_bits()) GTEST_SKIP() << tessomir::test::kNoModeBits;
    if (running_as_root()) GTEST_SKIP() << "root reads a file of mode 000";
    TempHome home;
    for (const auto& f : kDataFiles) {
        home.write(QString::fromLatin1(f.name), "[\"kept\"]");
        // An empty permission set is mode 000. The directory stays writable, so the file system
        // would still allow the file to be replaced by a rename; the refusal has to come from the
        // stores themselves.
        QFile::setPermissions(home.file(QString::fromLatin1(f.name)), {});
    }
    LogCapture log;
    // The copy aside cannot read the file either, so no save may replace it.
    EXPECT_EQ(load_and_save_all(home), 4);
    for (const auto& f : kDataFiles) {
        // Read permission has to come back before the content can be compared with what was
        // written.
        QFile::setPermissions(home.file(QString::fromLatin1(f.name)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(home.read(QString::fromLatin1(f.name)), QByteArray("[\"kept\"]")) << f.name;
    }
}

}  // namespace
