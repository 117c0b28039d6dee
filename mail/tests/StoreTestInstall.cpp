/*
 * Lays out an installation folder under the test home, copies two built modules into it and
 * records its path in the registry, throwing when a copy or a registry write fails.
 */
#include "mail/tests/StoreTestInstall.h"

#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

QString StoreTestInstall::Folder()
{
    return QString::fromStdString(TestHome::Root()) + u"/install"_qs;
}

void StoreTestInstall::Prepare()
{
    const QString modules = Folder() + u"/COM_modules"_qs;
    QDir().mkpath(modules);
    for (const auto& [built, name] : {std::pair{QStringLiteral(TESSELIN_MODULE), u"/Tesselin.dll"_qs},
                                      std::pair{QStringLiteral(CORVANE_MODULE), u"/Corvane.dll"_qs}}) {
        // QFile::copy does not overwrite, so a module already in place is kept and later suites
        // can call this again.
        if (!QFile::exists(modules + name) && !QFile::copy(built, modules + name))
            throw std::runtime_error("cannot install a module");
    }
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) ||
        !WriteRegString(u"PATH", Folder(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        throw std::runtime_error("cannot write the installation path");
}
