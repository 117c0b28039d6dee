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
    const QString module = modules + u"/Tesselin.dll"_qs;
    if (!QFile::exists(module) &&
        (!QDir().mkpath(modules) || !QFile::copy(QStringLiteral(TESSELIN_MODULE), module)))
        throw std::runtime_error("cannot install the common functions module");
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) ||
        !WriteRegString(u"PATH", Folder(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        throw std::runtime_error("cannot write the installation path");
}
