#pragma once
// SIGTERM, SIGINT and SIGHUP (a shutdown, a logout, systemctl stop, Ctrl+C)
// while a run goes on: they must end the run in order, its block logged,
// rather than kill the process. While a StopSignals lives, those signals only
// write their number into a pipe; the program reads it where it is safe to
// act (the window's event loop, the windowless run's wait) and stops the run.
// Once it is gone they end the program as they always did.

#include "UniqueFd.h"

namespace velko {

class StopSignals {
public:
    // One at a time: the handler writes into this instance's pipe.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal has come.
    int ReadFd() const { return read_.Get(); }
    // Empties the pipe; true when a signal had come.
    bool Take();

private:
    UniqueFd read_;
    UniqueFd write_;
};

}  // namespace velko
