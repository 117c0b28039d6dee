/*
 * Needs a running QApplication; every type except kGroupType gets the style's file icon.
 */
#include "modules/addressbook/EntryIcons.h"

#include "modules/addressbook/ContactStore.h"

#include <QApplication>
#include <QStyle>

QIcon EntryIcons::ForType(int type)
{
    return QApplication::style()->standardIcon(type == kGroupType ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}
