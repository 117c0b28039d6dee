/*
 * Loads the crash module at run time, finds its exports by name and keeps its handle in one atomic
 * pointer. Loading stores the handle only after the module is set up, then installs the terminate
 * handler, which reads that same pointer.
 */
#include "shell/CrashHandler.h"

#include <QFile>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>

namespace {
using SetFlagsProc = void (*)(unsigned int);
using SetFileNameProc = void (*)(const char*);
using OnTerminateProc = void (*)();

constexpr unsigned int kCrashFlags = 31995;
std::atomic<void*> g_module{nullptr};
} // namespace

BOOL LoadCrashHandlerModule(const QString& modulePath, const QString& crashFilePath)
{
    if (g_module.load() != nullptr)
        return TRUE;
    void* module = ::dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return FALSE;
    auto setFlags = reinterpret_cast<SetFlagsProc>(::dlsym(module, "SetFalterixFlags"));
    auto setFileName = reinterpret_cast<SetFileNameProc>(::dlsym(module, "SetFalterixFileName"));
    if (!setFlags || !setFileName) {
        ::dlclose(module);
        return FALSE;
    }
    // The path first, so that the handlers the flags switch on already know it.
    setFileName(QFile::encodeName(crashFilePath).constData());
    setFlags(kCrashFlags);
    g_module = module;
    InstallTerminateHandler();
    return TRUE;
}

void UnloadCrashHandler()
{
    // Taking the handle out first means one caller at most closes the module, and a termination
    // that starts later finds null and just aborts.
    void* module = g_module.exchange(nullptr);
    if (!module)
        return;
    if (auto setFlags = reinterpret_cast<SetFlagsProc>(::dlsym(module, "SetFalterixFlags")))
        setFlags(0);
    ::dlclose(module);
}

BOOL IsCrashHandlerLoaded()
{
    return g_module.load() != nullptr ? TRUE : FALSE;
}

void InstallTerminateHandler()
{
    std::set_terminate(CallCrashHandlerOnTerminate);
}

void CallCrashHandlerOnTerminate()
{
    if (void* module = g_module.load()) {
        if (auto onTerminate = reinterpret_cast<OnTerminateProc>(::dlsym(module, "OnTerminate")))
            onTerminate();
    }
    // Reached without a module, without the export or after it returns, since a terminate handler
    // must not return.
    std::abort();
}
