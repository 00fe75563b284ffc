/*
 * Blocks SIGTERM and SIGINT in the constructing thread's mask, then Wait takes one of them
 * synchronously with sigwait.
 */
#include "util/StopSignals.h"

#include <pthread.h>

TStopSignals::TStopSignals() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGTERM);
    sigaddset(&m_set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int TStopSignals::Wait() const {
    int signal = 0;
    sigwait(&m_set, &signal);
    return signal;
}
