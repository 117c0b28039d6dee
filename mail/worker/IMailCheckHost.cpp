/*
 * An atomic pointer lets the worker read the host while another thread changes it.
 */
#include "mail/worker/IMailCheckHost.h"

#include <atomic>

namespace {

std::atomic<IMailCheckHost*> g_host{nullptr};

} // namespace

void SetMailCheckHost(IMailCheckHost* host)
{
    g_host = host;
}

IMailCheckHost* GetMailCheckHost()
{
    return g_host.load();
}
