/*
 * Derives the working folders of an update run from the data folder and chooses whose rights apply
 * there: sub-folders are made through AsDataFolderOwner, and StagingFolder builds on
 * TempFilesFolder.
 */
#include "install/admin/UpdateContext.h"

#include <QDir>

namespace {
QString MadeSubFolder(const UpdateContext& context, const QString& name)
{
    const QString folder = context.dataFolder + u'/' + name;
    context.AsDataFolderOwner([&] { return QDir().mkpath(folder); });
    return folder;
}
} // namespace

QString UpdateContext::TempFilesFolder() const
{
    return MadeSubFolder(*this, u"Temp Files"_qs);
}

QString UpdateContext::EmoticonsFolder() const
{
    return MadeSubFolder(*this, u"Emoticons"_qs);
}

QString UpdateContext::StagingFolder() const
{
    return TempFilesFolder() + u"/Live Update"_qs;
}

bool UpdateContext::AsDataFolderOwner(const std::function<bool()>& work) const
{
    if (!caller.IsElevated())
        return work();
    // The child's exit code carries the result back, 0 for true.
    return caller.RunAsCaller([&] { return work() ? 0 : 1; }) == 0;
}
