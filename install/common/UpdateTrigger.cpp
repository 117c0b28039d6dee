/*
 * Decides whether an update is waiting and runs the helper to install it. A marker file in the
 * install folder is enough; failing that, the staged list must name at least one file and each
 * must exist. RunWaitingUpdate does not repeat that test, so callers ask UpdateWaits first.
 */
#include "install/common/UpdateTrigger.h"

#include "foundation/IniProfile.h"
#include "modules/clients/CNamedPipeServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace {
constexpr int kNoTimeLimit = -1;
} // namespace

bool HasCompleteStagedList(const QString& dataFolder)
{
    const QString staging = dataFolder + u"/Temp Files/Live Update"_qs;
    const IniProfile list(staging + u"/Live_update.dat"_qs);
    const int count = list.GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, 0);
    if (!list.Exists() || count < 1)
        return false;
    // Sections are numbered from 1: a count of 2 checks FILE_1 and FILE_2.
    for (int index = 1; index <= count; ++index) {
        const QString section = u"FILE_%1"_qs.arg(index);
        // Nothing is put between staging, PATH and NAME, so PATH has to bring its own slashes:
        // "\Data\" and "a.bin" give "/Data/a.bin".
        const QString relative =
            list.GetString(section, u"PATH"_qs).replace(u'\\', u'/') + list.GetString(section, u"NAME"_qs);
        if (!QFileInfo::exists(staging + relative))
            return false;
    }
    return true;
}

bool UpdateWaits(const QString& installFolder, const QString& dataFolder)
{
    return QFileInfo::exists(installFolder + u"/update_required"_qs) || HasCompleteStagedList(dataFolder);
}

bool RunWaitingUpdate(const QString& installFolder, const QString& dataFolder, const QString& languagePath)
{
    const passwd* account = getpwuid(getuid());
    if (!account)
        return false;
    const QString helper = installFolder + u"/CalvoroAdmin"_qs;
    // No shell takes part, so the quotes reach the helper as part of each argument.
    const QStringList arguments = {u"/update"_qs, u"/user:\"%1\""_qs.arg(QString::fromLocal8Bit(account->pw_name)),
                                   u"/cvStore:\"%1\""_qs.arg(dataFolder), u"/cvPath:\"%1\""_qs.arg(installFolder),
                                   u"/cvLang:\"%1\""_qs.arg(languagePath)};
    QProcess update;
    // Elevation is asked for only when the user cannot write the install folder.
    if (access(QFile::encodeName(installFolder).constData(), W_OK) == 0) {
        update.start(helper, arguments);
    } else {
        const std::string trusted = CNamedPipeServer::TrustedProgramPath(QFile::encodeName(helper).toStdString());
        if (trusted.empty())
            return false;
        update.start(u"/usr/bin/pkexec"_qs, QStringList{QFile::decodeName(trusted.c_str())} + arguments);
    }
    // Without the -1 limit, waitForFinished would give up after Qt's default 30 seconds.
    return update.waitForStarted() && update.waitForFinished(kNoTimeLimit) && update.exitStatus() == QProcess::NormalExit
        && update.exitCode() == 0;
}
