#include "QtProcessLauncher.h"

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include "UniqueFd.h"

extern char** environ;

namespace velko {
namespace {

// Called directly: the C library's header for it lacks C linkage in C++.
int OpenProcessDescriptor(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

ProcessEnd EndOf(const siginfo_t& info) {
    return {info.si_code != CLD_EXITED, info.si_status};
}

// Reaps the child once its process descriptor becomes readable, then reports
// its end and goes away.
class ChildWatch final : public QObject {
public:
    ChildWatch(UniqueFd pidfd, ProcessLauncher::EndHandler onEnd)
        : QObject(QCoreApplication::instance()),
          pidfd_(std::move(pidfd)),
          notifier_(pidfd_.Get(), QSocketNotifier::Read, this),
          onEnd_(std::move(onEnd)) {
        connect(&notifier_, &QSocketNotifier::activated, this, &ChildWatch::Reap);
    }

private:
    void Reap() {
        notifier_.setEnabled(false);
        siginfo_t info{};
        if (waitid(P_PIDFD, pidfd_.Get(), &info, WEXITED) != 0) info.si_code = CLD_KILLED;
        deleteLater();
        if (onEnd_) onEnd_(EndOf(info));
    }

    UniqueFd pidfd_;
    QSocketNotifier notifier_;
    ProcessLauncher::EndHandler onEnd_;
};

}  // namespace

bool QtProcessLauncher::Start(const std::string& program,
                              const std::vector<std::string>& arguments, EndHandler onEnd) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    UniqueFd pidfd(OpenProcessDescriptor(pid));
    if (pidfd.Get() < 0) {
        // Without a descriptor the end cannot be watched; wait for it now rather
        // than leave a zombie.
        siginfo_t info{};
        waitid(P_PID, pid, &info, WEXITED);
        if (onEnd) onEnd(EndOf(info));
        return true;
    }
    new ChildWatch(std::move(pidfd), std::move(onEnd));
    return true;
}

bool QtProcessLauncher::StartAndWait(const std::string& program,
                                     const std::vector<std::string>& arguments) {
    bool ended = false;
    if (!Start(program, arguments, [&ended](const ProcessEnd&) { ended = true; })) return false;
    // Not QEventLoop::exec: once the program is asked to quit, exec returns at
    // once and the wait would spin. A quit so takes effect after the child ends.
    QEventLoop loop;
    while (!ended) loop.processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

}  // namespace velko
