#include "StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace velko {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler; set before the handlers are installed.
volatile sig_atomic_t signalPipe = -1;

// Only what is safe in a handler: one write, errno kept for the code it cut into.
extern "C" void WriteSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalPipe, &number, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    int fds[2];
    // Non-blocking both ways: a full pipe already holds a stop request, and
    // Take must not wait for more.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_ = UniqueFd(fds[0]);
    write_ = UniqueFd(fds[1]);
    signalPipe = write_.Get();
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
    signalPipe = -1;
}

bool StopSignals::Take() {
    bool came = false;
    unsigned char numbers[16];
    for (;;) {
        const ssize_t n = read(read_.Get(), numbers, sizeof numbers);
        if (n > 0) came = true;
        else if (n == 0 || errno != EINTR) return came;
    }
}

}  // namespace velko
