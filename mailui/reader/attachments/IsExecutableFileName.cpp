#include "mailui/reader/attachments/IsExecutableFileName.h"

#include <QFileInfo>
#include <QStringList>

BOOL IsExecutableFileName(const QString& name)
{
    // Types that run a program or script when opened, here or on the sender's system.
    static const QStringList programTypes = {
        u"com"_qs, u"bat"_qs, u"exe"_qs, u"pif"_qs, u"vbx"_qs, u"scr"_qs, u"cmd"_qs, u"vbs"_qs, u"js"_qs, u"msi"_qs,
        u"hta"_qs, u"lnk"_qs, u"jar"_qs, u"sh"_qs,  u"run"_qs, u"desktop"_qs, u"appimage"_qs, u"py"_qs, u"pl"_qs};
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0 && programTypes.contains(name.mid(dot + 1).toLower()))
        return TRUE;
    const QFileInfo file(name);
    return file.isFile() && file.isExecutable() ? TRUE : FALSE;
}
