/*
 * Turns the helper's command line into one of two jobs: serving the pipe or running one update.
 * InitInstance parses the arguments, finds the helper's own folder and the caller, and refuses
 * both jobs when either is unknown. RunUpdate checks the paths by their text, resolves them and
 * compares them with the caller and the own folder before it loads the language, warns about
 * rights and starts the steps, so no step sees values that failed a check.
 */
#include "install/admin/CCalvoroAdminApp.h"

#include "install/admin/CAdminUpdateDlg.h"
#include "install/admin/CCmdLineParser.h"
#include "install/admin/PipeServer.h"
#include "install/admin/ProductPath.h"
#include "install/common/InstallerUtilities.h"

#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "platform/DialogService.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kRightsWarningLine = 445;
constexpr int kWarningCaptionLine = 46;
constexpr int kAbortExitCode = 3;
constexpr int kRetryExitCode = 4;

bool RootOwnedAndClosed(const QString& path, bool stickyAllowed)
{
    struct stat info{};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != 0)
        return false;
    if (!(info.st_mode & (S_IWGRP | S_IWOTH)))
        return true;
    // In a sticky folder others may add entries but not rename or remove root's: a folder with
    // mode 1777 passes when stickyAllowed is set, one with 0775 does not.
    return stickyAllowed && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
}

// The machine store is the one of the helper's install folder.
void UseInstallMachineStore(const QString& installFolder)
{
    RegSetStorePaths(nullptr, QFile::encodeName(installFolder + u"/machine-registry.db"_qs).constData());
}

// Under pkexec the user, the data folder and the install folder must be the caller's own,
// the caller's (not inside the install) and the helper's.
bool UpdateValuesFitCaller(const UpdateContext& context, const QString& ownFolder)
{
    if (!context.caller.IsElevated())
        return true;
    if (context.user != context.caller.Name() || context.installFolder != ownFolder)
        return false;
    struct stat info{};
    // The added slash compares whole names: with /opt/calvoro as own folder, the data folders
    // /opt/calvoro/data and /opt are refused, while /opt/calvoro-data passes if it is a real
    // folder of the caller.
    return lstat(QFile::encodeName(context.dataFolder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == context.caller.Uid() && context.dataFolder != ownFolder
        && !context.dataFolder.startsWith(ownFolder + u'/') && !ownFolder.startsWith(context.dataFolder + u'/');
}

int RunUpdate(const CCmdLineParser& parser, const AdminCaller& caller, const QString& ownFolder)
{
    UpdateContext context{*parser.GetVal(u"user"_qs), *parser.GetVal(u"cvStore"_qs), *parser.GetVal(u"cvPath"_qs),
                          *parser.GetVal(u"cvLang"_qs), caller};
    CheckProductPath(context.dataFolder);
    CheckProductPath(context.installFolder);
    CheckProductPath(context.languagePath);
    // Both folders are worked on by their resolved paths, reached through no link.
    const QString data = ResolveInsideFolder(context.dataFolder, QString(), false);
    // With an empty folder the inside test only asks for a leading slash, so an absolute path
    // without links or dot parts passes and comes back with single slashes. The comparison with
    // ownFolder needs that form.
    const QString install = ResolveInsideFolder(context.installFolder, QString(), false);
    if (data.isEmpty())
        EndWithPathError(context.dataFolder);
    if (install.isEmpty())
        EndWithPathError(context.installFolder);
    context.dataFolder = data;
    context.installFolder = install;
    if (!UpdateValuesFitCaller(context, ownFolder))
        EndWithPathError(context.dataFolder);
    UseInstallMachineStore(context.installFolder);
    GetAppLang().Load(context.languagePath);
    WarnIfNoAdminRights(context.installFolder);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        CAdminUpdateDlg dialog(context);
        dialog.exec();
    } else {
        // Widgets need a QApplication, so without one the steps run in this thread and no dialog
        // is told of their end.
        AdminUpdateThread(context, nullptr);
    }
    return 0;
}
} // namespace

void WarnIfNoAdminRights(const QString& installFolder)
{
    if (HasAdminRights(installFolder))
        return;
    const int answer = DialogService::MessageBox(LangLine(kRightsWarningLine), LangLine(kWarningCaptionLine),
                                                 MB_ABORTRETRYIGNORE | MB_ICONWARNING);
    // _exit ends the process at once, without destructors; the worker has not been started yet.
    // After Ignore, AdminUpdateThread checks the rights again before its first step.
    if (answer == IDABORT)
        _exit(kAbortExitCode);
    if (answer == IDRETRY)
        _exit(kRetryExitCode);
}

QString CCalvoroAdminApp::OwnFolder()
{
    const QString program = QFileInfo(u"/proc/self/exe"_qs).canonicalFilePath();
    if (program.isEmpty())
        return {};
    const QString folder = QFileInfo(program).path();
    if (geteuid() != 0)
        return folder;
    if (!RootOwnedAndClosed(program, false) || !RootOwnedAndClosed(folder, false))
        return {};
    // For a helper in /opt/calvoro the program and that folder were tested above, this loop tests
    // /opt, and the root folder comes last, without the sticky exception.
    for (QString parent = QFileInfo(folder).path(); parent != u"/"; parent = QFileInfo(parent).path())
        if (!RootOwnedAndClosed(parent, true))
            return {};
    return RootOwnedAndClosed(u"/"_qs, false) ? folder : QString();
}

int CCalvoroAdminApp::InitInstance(const QStringList& arguments)
{
    const CCmdLineParser parser(arguments.mid(1).join(u' '), false);
    const bool pipeServer = parser.HasKey(u"pipeServer"_qs);
    // RunUpdate dereferences these four values without a test, so all must be given; an option
    // without a value counts as given.
    const bool update = parser.HasKey(u"update"_qs) && parser.HasKey(u"user"_qs) && parser.HasKey(u"cvStore"_qs)
        && parser.HasKey(u"cvPath"_qs) && parser.HasKey(u"cvLang"_qs);
    if (!pipeServer && !update)
        return 0;
    const QString ownFolder = OwnFolder();
    const std::optional<AdminCaller> caller = AdminCaller::FromEnvironment();
    if (ownFolder.isEmpty() || !caller) {
        std::fprintf(stderr, "CalvoroAdmin: runs only from a folder that only root may change, for a known user\n");
        return 1;
    }
    if (pipeServer) {
        UseInstallMachineStore(ownFolder);
        RunPipeServer(HelperContext{*caller, ownFolder});
        return 0;
    }
    return RunUpdate(parser, *caller, ownFolder);
}
