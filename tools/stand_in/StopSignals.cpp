/*
 * Blocks SIGINT and SIGTERM in the calling thread, inherited by later threads, so wait() collects
 * them through sigwait.
 */
#include "tools/stand_in/StopSignals.h"

#include <pthread.h>

StopSignals::StopSignals()
{
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
}

void StopSignals::wait()
{
    int received = 0;
    sigwait(&m_signals, &received);
}
