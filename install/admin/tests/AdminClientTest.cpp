// Setup's and Uninstall's helper client gives the same results whether it acts itself or
// through the helper started for an unprivileged user.
#include "install/admin/tests/HelperFixture.h"

#include "install/common/CInstallAdminProcess.h"

#include "foundation/RegistryAccess.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

using namespace HelperFixture;

namespace {
// The client of a program without rights, which sends every operation to the helper.
class ClientWithoutRights : public CInstallAdminProcess {
public:
    // The base class gets the same helper path and install folder as the direct client of the
    // test, so the two differ only in their rights.
    explicit ClientWithoutRights(const QString& install)
        : CInstallAdminProcess(install + u"/CalvoroAdmin"_qs, install)
    {
        // Set after the base constructor has run, so it replaces whatever the base found out; the
        // test process itself may well have rights.
        m_hasRights = false;
    }
};

const QString kProductSubKey = u"Software\\VelmoHarnellSoft\\Calvoro\\Sub"_qs;

// Any failure to open the key counts as absent. An opened handle is closed at once, so the check
// holds nothing while the test deletes keys.
bool KeyExists(const QString& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(subKey.utf16()), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
} // namespace

// Runs each operation twice from the same starting state, once by the direct client and once
// through the helper process, and compares the return codes. A failing operation is a valid case
// as long as both ways report the same code and leave the expected state.
TEST(AdminClient, SameResultsDirectlyAndThroughTheHelper)
{
    InstalledHelper helper;
    const QString install = helper.Install();
    // Both ways use the machine store of the install folder.
    setenv("CALVORO_MACHINE_REGISTRY", QFile::encodeName(install + u"/machine-registry.db"_qs).constData(), 1);
    const QString source = helper.Root() + u"/payload.txt"_qs;
    WriteFile(source, "payload");
    // Readable for all users, so a process other than the file's owner can open the payload.
    chmod(QFile::encodeName(source).constData(), 0644);

    CInstallAdminProcess direct(install + u"/CalvoroAdmin"_qs, install);
    // Fatal, because without rights the direct client would no longer be a separate way to compare
    // with.
    ASSERT_TRUE(direct.HasRights());
    EXPECT_TRUE(direct.Start(0));
    ClientWithoutRights viaHelper(install);
    // Started after setenv, because a child process takes its environment when it starts.
    const pid_t server = helper.StartServer();

    // The state is set by prepare, run returns the client's code, and outcome looks at what is
    // left on disk or in the registry. Where outcome just returns true, comparing the codes is the
    // only check of the case.
    struct Operation {
        const char* what;
        std::function<void()> prepare;
        std::function<DWORD(CInstallAdminProcess&)> run;
        std::function<bool()> outcome;
    };
    const QString target = install + u"/target.txt"_qs;
    const QString folder = install + u"/folder"_qs;
    const QString module = install + u"/COM_modules/NotAModule.dll"_qs;
    const auto noFolder = [&] { QDir(folder).removeRecursively(); };
    // Operations that succeed stand beside ones on missing or unsuitable objects, so error codes
    // are compared as well as success.
    const std::vector<Operation> operations = {
        {"copy", [&] { WriteFile(target, "old"); }, [&](auto& c) { return c.AdminCopyFile(source, target); },
         [&] { return ReadFile(target) == "payload"; }},
        {"copy of a missing file", [&] { WriteFile(target, "kept"); },
         [&](auto& c) { return c.AdminCopyFile(source + u'x', target); }, [&] { return ReadFile(target) == "kept"; }},
        {"delete", [&] { WriteFile(target, "x"); }, [&](auto& c) { return c.AdminDeleteFile(target); },
         [&] { return !QFile::exists(target); }},
        {"delete of a missing file", [&] { QFile::remove(target); }, [&](auto& c) { return c.AdminDeleteFile(target); },
         [] { return true; }},
        {"create", noFolder, [&](auto& c) { return c.AdminCreateFolder(folder); }, [&] { return QFileInfo(folder).isDir(); }},
        {"create of an existing folder", [&] { QDir().mkpath(folder); },
         [&](auto& c) { return c.AdminCreateFolder(folder); }, [] { return true; }},
        {"delete tree", [&] { WriteFile(folder + u"/a/b.txt"_qs, "x"); },
         [&](auto& c) { return c.AdminDeleteFolderTree(folder); }, [&] { return !QFileInfo::exists(folder); }},
        {"delete of a missing tree", noFolder, [&](auto& c) { return c.AdminDeleteFolderTree(folder); },
         [] { return true; }},
        {"register a file that is no module", [&] { WriteFile(module, "no module"); },
         [&](auto& c) { return c.AdminRegisterModule(TRUE, module); }, [&] { return ReadFile(module) == "no module"; }},
        {"register a missing module", [] {}, [&](auto& c) { return c.AdminRegisterModule(TRUE, module + u'x'); },
         [] { return true; }},
        {"delete a product key",
         [] { ASSERT_TRUE(CreateRegKey(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>((kProductSubKey + u"\\Deeper"_qs).utf16()))); },
         [&](auto& c) { return c.AdminDeleteRegistryTree(HKEY_LOCAL_MACHINE, kProductSubKey); },
         [] { return !KeyExists(kProductSubKey); }},
        {"delete a missing product key", [] {},
         [&](auto& c) { return c.AdminDeleteRegistryTree(HKEY_LOCAL_MACHINE, kProductSubKey); }, [] { return true; }},
        {"run Upgrade where there is none", [] {}, [&](auto& c) { return c.AdminRunUpgrade(install); },
         [] { return true; }},
    };
    for (const Operation& operation : operations) {
        // Names the case in the failure messages below, since all cases share the same lines.
        SCOPED_TRACE(operation.what);
        operation.prepare();
        const DWORD directResult = operation.run(direct);
        EXPECT_TRUE(operation.outcome());
        // The direct run has changed the state, for instance deleted the target, so it is prepared
        // afresh; otherwise the helper would meet a missing file and return another code.
        operation.prepare();
        const DWORD helperResult = operation.run(viaHelper);
        EXPECT_TRUE(operation.outcome());
        // The codes only have to agree, not to mean success; the helper's log is printed when they
        // differ.
        EXPECT_EQ(directResult, helperResult) << helper.Log();
    }
    viaHelper.Stop();
    // The quit request comes before the wait for the server's exit, and both its reply and its
    // exit code must be 0.
    EXPECT_EQ(Send(Request(ADMIN_QUIT)), std::optional<int32_t>(0));
    EXPECT_EQ(InstalledHelper::WaitForExit(server), 0);
}
