#pragma once
// The elevated-helper client of Setup and Uninstall. It decides once, when it is made,
// whether the program already has administrator rights for the install folder: with them
// it performs every operation itself, without them it starts the installed helper
// (a root-owned program, never a copy in a user's folder) through pkexec when Start is
// called and sends each operation as one request. Either way an operation answers 0 for
// success or a system error code.
#include "modules/clients/CNamedPipeServer.h"

#include <QString>

#include <functional>

class CInstallAdminProcess : public CNamedPipeServer {
public:
    // helperProgram: the installed "CalvoroAdmin"; installFolder: the folder the program
    // writes into.
    CInstallAdminProcess(const QString& helperProgram, const QString& installFolder);
    // Uninstall's client: the helper of the install folder in the product value "PATH".
    static QString InstalledHelperProgram();

    bool HasRights() const { return m_hasRights; }
    // TRUE when the operations can be performed: with rights at once, else once the
    // started helper answered (the rights warning of Setup and Uninstall lets the user
    // choose when it lacks them).
    BOOL Start(HWND owner) override;

    DWORD AdminCopyFile(const QString& source, const QString& target);
    DWORD AdminDeleteFile(const QString& path);
    DWORD AdminCreateFolder(const QString& path);
    DWORD AdminDeleteFolderTree(const QString& path);
    DWORD AdminRegisterModule(BOOL reg, const QString& path);
    // The current user's keys are that user's own store and are always deleted directly.
    DWORD AdminDeleteRegistryTree(HKEY root, const QString& subKey);
    DWORD AdminRunUpgrade(const QString& folder);

    // Setup: one payload file (a resource of the module) written to a temporary file of
    // the user's and copied onto target; a failing step asks through ReportFileError.
    void InstallPayloadFile(LPCWSTR module, WORD id, LPCWSTR type, const QString& target,
                            const std::function<QString(int)>& lineText);
    // Setup: the file-error box for the code and path. Retry gives TRUE, Ignore FALSE;
    // Abort ends Setup at once with exit code 0.
    static BOOL ReportFileError(DWORD code, const QString& path, const std::function<QString(int)>& lineText);

protected:
    bool m_hasRights = false;

private:
    DWORD Send(int32_t command, const QString& textA, int32_t arg = 0);
};
