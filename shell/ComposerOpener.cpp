/*
 * Keeps one process-wide composer callback: Set replaces it and Open calls it synchronously, both
 * on the GUI thread.
 */
#include "shell/ComposerOpener.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace {
ComposerOpener::Opener& CurrentOpener()
{
    static ComposerOpener::Opener opener;
    return opener;
}

void RequireGuiThread()
{
    // Before the application object exists there is no thread to compare with, so the check
    // passes.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}
} // namespace

void ComposerOpener::Set(Opener opener)
{
    RequireGuiThread();
    CurrentOpener() = std::move(opener);
}

bool ComposerOpener::Open(const ComposerRequest& request)
{
    RequireGuiThread();
    if (!CurrentOpener())
        return false;
    // A copy: the composer may replace the opener while it runs.
    const Opener opener = CurrentOpener();
    opener(request);
    return true;
}
