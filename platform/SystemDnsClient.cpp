#include "platform/SystemDnsClient.h"

#include "platform/ResolverConfiguration.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dlfcn.h>
#include <netinet/in.h>
#include <resolv.h>

#include <memory>
#include <type_traits>

namespace {
using InitFunction = int (*)(res_state);
using CloseFunction = void (*)(res_state);
using QueryFunction = int (*)(res_state, const char*, int, int, unsigned char*, int);

struct Functions {
    Functions() = default;
    Functions(const Functions&) = delete;
    Functions& operator=(const Functions&) = delete;
    ~Functions()
    {
        if (library)
            dlclose(library);
    }
    void* library = nullptr;
    InitFunction init = nullptr;
    CloseFunction close = nullptr;
    QueryFunction query = nullptr;
};

// Bound afresh on each use: the system keeps a loaded library, so this costs a look-up only,
// and the environment may name another library between calls.
bool Bind(Functions& functions)
{
    const char* name = std::getenv("CALVORO_SYSTEM_RESOLVER");
    functions.library = dlopen(name && *name ? name : "libresolv.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!functions.library)
        return false;
    functions.init = reinterpret_cast<InitFunction>(dlsym(functions.library, "__res_ninit"));
    functions.close = reinterpret_cast<CloseFunction>(dlsym(functions.library, "__res_nclose"));
    functions.query = reinterpret_cast<QueryFunction>(dlsym(functions.library, "res_nquery"));
    return functions.init && functions.close && functions.query;
}

void UseConfiguredServers(res_state state)
{
    int count = 0;
    for (const std::string& server : ResolverConfiguration::NameServers()) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(NS_DEFAULTPORT);
        if (count < MAXNS && inet_pton(AF_INET, server.c_str(), &address.sin_addr) == 1)
            state->nsaddr_list[count++] = address;
    }
    state->nscount = count;
}
} // namespace

bool SystemDnsClient::IsAvailable()
{
    Functions functions;
    return Bind(functions);
}

bool SystemDnsClient::QueryMx(const std::string& domain, std::string& reply)
{
    Functions functions;
    if (!Bind(functions))
        return false;
    auto state = std::make_unique<std::remove_pointer_t<res_state>>();
    if (functions.init(state.get()) != 0)
        return false;
    if (ResolverConfiguration::IsOverridden())
        UseConfiguredServers(state.get());
    unsigned char answer[NS_MAXMSG];
    const int length = state->nscount > 0
                           ? functions.query(state.get(), domain.c_str(), ns_c_in, ns_t_mx, answer, int(sizeof answer))
                           : -1;
    functions.close(state.get());
    if (length < 0)
        return false;
    reply.assign(reinterpret_cast<const char*>(answer), size_t(length));
    return true;
}
