#pragma once

#include <csignal>

// The stop of a long-running program (a server): SIGTERM and SIGINT are
// blocked from construction on, before any thread starts, so that every
// thread inherits the mask and only the one in Wait takes them. SIGPIPE is
// ignored: a peer that hangs up is an error of that call, not the program's end.
class TStopSignals {
public:
    TStopSignals();
    // Blocks until SIGTERM or SIGINT arrives; the signal's number.
    int Wait() const;

private:
    sigset_t m_set;
};
