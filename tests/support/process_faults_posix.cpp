// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/process_faults.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessomir::test {

// Makes real process failures for tests on POSIX: a forked child that can be killed, a cap on file
// size, a cap on address space, and the id of a process that has ended. The two caps bind the
// calling process itself. FileSizeLimit puts its soft limit back on destruction, while
// cap_address_space lowers the hard limit as well and has no undo here.
bool has_process_faults() { return true; }

ForkedChild::ForkedChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        _exit(body());   // no destructor of the copied test runs
    }
    pid_ = child;
}

void ForkedChild::kill() {
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGKILL);
}

std::optional<int> ForkedChild::wait() {
    // After one wait pid_ is -1, so a second wait gives nullopt and a later kill() cannot hit a
    // number the system has given to another process.
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    const pid_t waited = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
    pid_ = -1;
    // A child ended by SIGKILL did not exit normally and gives nullopt; a body that returns 3
    // gives 3.
    if (waited <= 0 || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    std::signal(SIGXFSZ, SIG_IGN);   // the write fails with EFBIG instead of ending the process
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    old_current_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    // The limit is read again so that the hard limit goes back unchanged.
    if (active_ && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(old_current_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

namespace {

long vm_size_kb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            return line.mid(7).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

}  // namespace

bool cap_address_space(long spare_kb) {
    const long size = vm_size_kb();
    if (size < 0) return false;
    rlimit cap{};
    // With 200000 kB in use and 50000 kB spare, the cap is 250000 * 1024 = 256000000 bytes.
    cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(size + spare_kb) * 1024;
    return ::setrlimit(RLIMIT_AS, &cap) == 0;
}

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

qint64 dead_process_id() {
    const pid_t child = ::fork();
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

bool running_as_root() { return ::geteuid() == 0; }

}  // namespace tessomir::test
