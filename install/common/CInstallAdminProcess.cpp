/*
 * Carries out each installer operation either in this process or as a request to the elevated
 * helper, depending on m_hasRights, which the constructor sets. Without rights, Start must have
 * succeeded before the operations are used, as they go through Transact. Both ways return a code
 * where 0 is success. InstallPayloadFile builds on these operations and lets the user decide about
 * failures through ReportFileError.
 */
#include "install/common/CInstallAdminProcess.h"

#include "install/common/AdminActions.h"
#include "install/common/FileErrorBox.h"
#include "install/common/InstallerUtilities.h"

#include "foundation/RegistryAccess.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdlib>

CInstallAdminProcess::CInstallAdminProcess(const QString& helperProgram, const QString& installFolder)
    : m_hasRights(HasAdminRights(installFolder))
{
    // With rights the program path is not set here, and Start returns before it would launch a
    // helper.
    if (!m_hasRights)
        m_programPath = helperProgram;
}

QString CInstallAdminProcess::InstalledHelperProgram()
{
    const std::optional<QString> folder = ReadProductValue(u"PATH");
    // A missing or empty "PATH" value gives an empty string, not "/CalvoroAdmin" at the root of
    // the file system.
    return folder && !folder->isEmpty() ? *folder + u"/CalvoroAdmin"_qs : QString();
}

BOOL CInstallAdminProcess::Start(HWND owner)
{
    return m_hasRights ? TRUE : CNamedPipeServer::Start(owner);
}

DWORD CInstallAdminProcess::Send(int32_t command, const QString& textA, int32_t arg)
{
    AdminRequest request{};
    request.command = command;
    request.arg = arg;
    // A text that doesn't fit its field is refused before anything is sent, so the helper never
    // gets a shortened path.
    if (!SetAdminRequestText(request.textA, textA))
        return DWORD(ERROR_FILENAME_EXCED_RANGE);
    return DWORD(Transact(request));
}

DWORD CInstallAdminProcess::AdminCopyFile(const QString& source, const QString& target)
{
    if (m_hasRights)
        return DWORD(CopyFileReplacing(source, target));
    AdminRequest request{};
    request.command = ADMIN_COPY_FILE;
    if (!SetAdminRequestText(request.textA, source) || !SetAdminRequestText(request.textB, target))
        return DWORD(ERROR_FILENAME_EXCED_RANGE);
    return DWORD(Transact(request));
}

DWORD CInstallAdminProcess::AdminDeleteFile(const QString& path)
{
    return m_hasRights ? DWORD(DeleteOneFile(path)) : Send(ADMIN_DELETE_FILE, path);
}

DWORD CInstallAdminProcess::AdminCreateFolder(const QString& path)
{
    return m_hasRights ? DWORD(CreateOneFolder(path)) : Send(ADMIN_CREATE_FOLDER, path);
}

DWORD CInstallAdminProcess::AdminDeleteFolderTree(const QString& path)
{
    return m_hasRights ? DWORD(DeleteFolderTreeResult(path)) : Send(ADMIN_DELETE_FOLDER_TREE, path);
}

DWORD CInstallAdminProcess::AdminRegisterModule(BOOL reg, const QString& path)
{
    return m_hasRights ? DWORD(RegisterModuleResult(reg, path)) : Send(ADMIN_REGISTER_DLL, path, reg ? 1 : 0);
}

DWORD CInstallAdminProcess::AdminDeleteRegistryTree(HKEY root, const QString& subKey)
{
    // Only the machine-wide root needs elevation; other roots are handled here even without
    // rights.
    if (m_hasRights || root != HKEY_LOCAL_MACHINE)
        return DWORD(DeleteRegTree(root, subKey));
    // The root handle is cut to its low 32 bits to fit the request's arg field.
    return Send(ADMIN_DELETE_REG_TREE, subKey, int32_t(uint32_t(reinterpret_cast<uintptr_t>(root))));
}

DWORD CInstallAdminProcess::AdminRunUpgrade(const QString& folder)
{
    return m_hasRights ? DWORD(StartUpgradeMerge(folder)) : Send(ADMIN_RUN_UPGRADE, folder);
}

BOOL CInstallAdminProcess::ReportFileError(DWORD code, const QString& path, const std::function<QString(int)>& lineText)
{
    switch (ShowFileErrorBox(lineText, path, LONG(code))) {
    case IDRETRY:
        return TRUE;
    case IDABORT:
        std::exit(0);
    default:
        return FALSE;
    }
}

void CInstallAdminProcess::InstallPayloadFile(LPCWSTR module, WORD id, LPCWSTR type, const QString& target,
                                              const std::function<QString(int)>& lineText)
{
    QTemporaryFile temporary(QDir::tempPath() + u"/CvTmpFileXXXXXX"_qs);
    if (!temporary.open())
        return;
    // Closing keeps the file and its name, so the extraction can write to it by path; the file is
    // deleted when temporary goes out of scope.
    temporary.close();
    for (DWORD error = ExtractResourceToFile(module, id, type, temporary.fileName()); error != ERROR_SUCCESS;
         error = ExtractResourceToFile(module, id, type, temporary.fileName()))
        if (!ReportFileError(error, temporary.fileName(), lineText))
            break;
    // The result is ignored because on a first installation there is no target to delete.
    AdminDeleteFile(target);
    // The copy stands in both the start and the step of the loop, so Retry repeats it with the
    // same source, and success ends the loop without a box.
    for (DWORD error = AdminCopyFile(temporary.fileName(), target); error != ERROR_SUCCESS;
         error = AdminCopyFile(temporary.fileName(), target))
        if (!ReportFileError(error, target, lineText))
            break;
}
