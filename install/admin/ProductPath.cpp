/*
 * Decides which paths the helper works on: first a rule on the text alone, then a walk over the
 * path's parts that turns down links and dot parts. CheckProductPathInside joins both and hands
 * back the resolved path, which callers use in place of the text; on failure it does not return,
 * since EndWithPathError ends the process.
 */
#include "install/admin/ProductPath.h"

#include "platform/DialogService.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kMaxPathText = 259;
} // namespace

bool PassesProductPathRule(const QString& text)
{
    // Only the first 259 characters are looked at, so "calvoro" has to occur within them.
    const QString lower = text.left(kMaxPathText).toLower();
    return !lower.contains(u"..") && !lower.contains(u'%') && lower.contains(u"calvoro");
}

QString ResolveInsideFolder(const QString& text, const QString& folder, bool allowFolderItself)
{
    QString path = text;
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/'))
        return {};
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString resolved;
    // From the first missing part on, the rest is taken as text, so the path of a file still to be
    // made resolves too.
    bool missing = false;
    for (const QString& part : parts) {
        if (part == u"." || part == u"..")
            return {};
        resolved += u'/' + part;
        struct stat info{};
        // Below a missing part nothing exists, so no link either.
        if (!missing && lstat(QFile::encodeName(resolved).constData(), &info) != 0)
            missing = true;
        else if (!missing && S_ISLNK(info.st_mode))
            return {};
    }
    if (resolved.isEmpty())
        resolved = u"/"_qs;
    if (resolved == folder)
        return allowFolderItself ? resolved : QString();
    // With /opt/calvoro as folder, /opt/calvoro/a passes and /opt/calvoro2/a does not; with an
    // empty folder every path that got this far passes.
    return resolved.startsWith(folder + u'/') ? resolved : QString();
}

void EndWithPathError(const QString& text)
{
    std::fprintf(stderr, "\apath error: %s\n", qPrintable(text));
    std::fflush(stderr);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
    DialogService::MessageBox(text, u"path error"_qs, MB_OK | MB_ICONERROR);
    _exit(1);
}

void CheckProductPath(const QString& text)
{
    if (!PassesProductPathRule(text))
        EndWithPathError(text);
}

QString CheckProductPathInside(const QString& text, const QString& folder, bool allowFolderItself)
{
    CheckProductPath(text);
    const QString resolved = ResolveInsideFolder(text, folder, allowFolderItself);
    if (resolved.isEmpty())
        EndWithPathError(text);
    return resolved;
}
