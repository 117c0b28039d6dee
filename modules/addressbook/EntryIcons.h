#pragma once
// The small pictures of the module's lists: index 0 a group, index 1 a contact.
#include <QIcon>

class EntryIcons {
public:
    static QIcon ForType(int type);
};
