/*
 * Carries out single commands for the caller: ServeRequest waits for a client, reads one request,
 * hands it to Dispatch and writes the result back, and RunPipeServer repeats this until
 * ServeRequest says stop or the pipe fails. The handlers check the request's values before they
 * call the file, registry or clock functions. A path that fails CheckProductPathInside ends the
 * whole process, so the client gets no reply, and the socket file that stays behind is removed by
 * the next server's Create.
 */
#include "install/admin/PipeServer.h"

#include "install/admin/CServerPipe.h"
#include "install/admin/ProductPath.h"
#include "install/common/AdminActions.h"
#include "install/common/InstallerUtilities.h"
#include "install/common/SystemError.h"

#include "foundation/AdminRequest.h"
#include "platform/COleDateTime.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <vector>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {
constexpr const char16_t* kPipeName = u"CalvoroSetupPipe";
constexpr int kFirstYear = 2007;
constexpr int kLastYear = 2030;
constexpr const char16_t* kProductMachineKeys[] = {
    u"Software\\VelmoHarnellSoft\\Calvoro",
    u"Software\\Classes\\CalvoroEmail",
    u"Software\\Classes\\.cv_mail",
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Calvoro",
};

// Opens the file for reading with the caller's file-system rights.
int OpenAsCaller(const QString& path, const AdminCaller& caller)
{
    const QByteArray name = QFile::encodeName(path);
    if (geteuid() != 0 || caller.Uid() == 0)
        return open(name.constData(), O_RDONLY | O_CLOEXEC);
    std::vector<gid_t> saved(size_t(getgroups(0, nullptr)));
    getgroups(int(saved.size()), saved.data());
    int count = 0;
    const QByteArray user = caller.Name().toLocal8Bit();
    // This first call has no room for groups and only sets count to the number needed; the second
    // one fills the list.
    getgrouplist(user.constData(), caller.Gid(), nullptr, &count);
    std::vector<gid_t> groups(size_t(std::max(count, 1)));
    getgrouplist(user.constData(), caller.Gid(), groups.data(), &count);
    int fd = -1;
    int error = EACCES;
    // If the groups cannot be switched, fd stays -1 and error stays EACCES, so the file is not
    // opened with the helper's own groups.
    if (setgroups(size_t(count), groups.data()) == 0) {
        // Only the file-system ids change; the effective user stays root, which allows the way
        // back.
        setfsgid(caller.Gid());
        setfsuid(caller.Uid());
        fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
        // Kept because the calls that switch back may change errno, which CopyForCaller reads.
        error = errno;
        setfsuid(0);
        setfsgid(0);
    }
    setgroups(saved.size(), saved.data());
    errno = error;
    return fd;
}

LONG CopyForCaller(const AdminRequest& request, const HelperContext& context)
{
    const QString target = CheckProductPathInside(AdminRequestText(request.textB), context.installFolder, false);
    const int source = OpenAsCaller(AdminRequestText(request.textA), context.caller);
    if (source < 0)
        return SystemErrorFromErrno(errno);
    // The copy reads from the open descriptor, so it gets the very file that was opened with the
    // caller's rights, even if the source path names another one by now.
    const LONG result = CopyOpenFileReplacing(source, target);
    close(source);
    return result;
}

LONG RegisterForCaller(const AdminRequest& request, const HelperContext& context)
{
    const QString module = CheckProductPathInside(AdminRequestText(request.textA), context.installFolder, false);
    const QString modules = context.installFolder + u"/COM_modules/"_qs;
    if (!module.startsWith(modules, Qt::CaseInsensitive))
        EndWithPathError(AdminRequestText(request.textA));
    const BOOL reg = request.arg != 0 ? TRUE : FALSE;
    const int result = context.caller.RunAsCaller([&] { return int(RegisterModuleResult(reg, module)); });
    // A child that could not run and the exit code 126 are both reported as denied access; other
    // codes go to the client as they are.
    return result < 0 || result == 126 ? ERROR_ACCESS_DENIED : result;
}

LONG DeleteProductKey(const AdminRequest& request)
{
    const QString subKey = AdminRequestText(request.textA);
    // Both sides are cut to 32 bits, so that the pointer-sized key constant can be compared with
    // the request's number.
    if (uint32_t(request.arg) != uint32_t(reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE)) || !IsProductMachineKey(subKey))
        return ERROR_ACCESS_DENIED;
    return DeleteRegTree(HKEY_LOCAL_MACHINE, subKey);
}

LONG RunUpgradeBesideHelper(const AdminRequest& request, const HelperContext& context)
{
    const QString folder = ResolveInsideFolder(AdminRequestText(request.textA), context.installFolder, true);
    // A path that does not resolve gives an empty text and matches as little as a sub-folder does;
    // in both cases nothing is started.
    if (folder == context.installFolder)
        StartUpgradeMerge(folder);
    return ERROR_SUCCESS;
}

LONG SetLocalTime(const AdminRequest& request)
{
    bool converted = false;
    const double days = AdminRequestText(request.textA).toDouble(&converted);
    const COleDateTime date(days);
    // For example 45292.5 days, counted from 30 December 1899, is noon on 1 January 2024 and
    // passes; a text that is no number leaves converted false.
    if (!converted || date.GetStatus() != COleDateTime::valid || date.GetYear() < kFirstYear
        || date.GetYear() > kLastYear)
        return ERROR_INVALID_PARAMETER;
    const timespec now{time_t(date.ToUnixTime()), 0};
    return clock_settime(CLOCK_REALTIME, &now) == 0 ? ERROR_SUCCESS : SystemErrorFromErrno(errno);
}

// The command's result; nothing for a code outside the command set.
std::optional<LONG> Dispatch(const AdminRequest& request, const HelperContext& context)
{
    const QString& install = context.installFolder;
    switch (request.command) {
    case ADMIN_COPY_FILE:
        return CopyForCaller(request, context);
    case ADMIN_DELETE_FILE:
        return DeleteOneFile(CheckProductPathInside(AdminRequestText(request.textA), install, false));
    case ADMIN_CREATE_FOLDER:
        return CreateOneFolder(CheckProductPathInside(AdminRequestText(request.textA), install, false));
    case ADMIN_DELETE_FOLDER_TREE:
        return DeleteFolderTreeResult(CheckProductPathInside(AdminRequestText(request.textA), install, true));
    case ADMIN_REGISTER_DLL:
        return RegisterForCaller(request, context);
    case ADMIN_DELETE_REG_TREE:
        return DeleteProductKey(request);
    case ADMIN_RUN_UPGRADE:
        return RunUpgradeBesideHelper(request, context);
    case ADMIN_SET_LOCAL_TIME:
        return SetLocalTime(request);
    case ADMIN_CHECK_RIGHTS:
        return HasAdminRights(install) ? ERROR_SUCCESS : E_ACCESSDENIED_HRESULT;
    case ADMIN_QUIT:
        return ERROR_SUCCESS;
    default:
        return std::nullopt;
    }
}
} // namespace

bool IsProductMachineKey(const QString& subKey)
{
    for (const char16_t* key : kProductMachineKeys) {
        const QString product = QString::fromUtf16(key);
        // The added backslash compares whole key names: Software\Classes\CalvoroEmail\shell
        // matches, Software\Classes\CalvoroEmail2 does not. A matching text with an empty key name
        // in it, as a trailing backslash makes, is refused.
        if (subKey.compare(product, Qt::CaseInsensitive) == 0
            || subKey.startsWith(product + u'\\', Qt::CaseInsensitive))
            return !subKey.contains(u"\\\\") && !subKey.endsWith(u'\\');
    }
    return false;
}

bool ServeRequest(CServerPipe& pipe, const HelperContext& context)
{
    AdminRequest request{};
    pipe.Connect();
    if (pipe.Read(&request, sizeof(request)) != sizeof(request))
        return false;
    const std::optional<LONG> result = Dispatch(request, context);
    // An unknown command ends serving without a reply; the Close in RunPipeServer then drops the
    // client.
    if (!result)
        return false;
    const int32_t reply = *result;
    return pipe.Write(&reply, sizeof(reply)) == sizeof(reply) && request.command != ADMIN_QUIT;
}

void RunPipeServer(const HelperContext& context)
{
    CServerPipe pipe(context.caller);
    try {
        pipe.Create(QString::fromUtf16(kPipeName));
        while (ServeRequest(pipe, context)) {
            pipe.Flush();
            pipe.Disconnect();
        }
    } catch (const PipeError&) {
    }
    pipe.Close();
}
