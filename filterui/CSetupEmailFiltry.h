#pragma once
// What the filter settings share with the windows that work on filters without showing the
// settings: a new filter made from a received message, and an existing filter edited by
// its number. Both go through the filter editor on the working rule g_editFilter and change
// the program's collection under its lock, saving it and moving its change counter, so the
// mail check filters its messages again.
#include "platform/WinTypes.h"

#include <QString>

class QWidget;

class CSetupEmailFiltry {
public:
    // The working rule for a new filter: no text, From, ignore, not case sensitive and the
    // other fields as a new filter has them; its use count, last use and rating stay.
    static void ResetEditedFilter();
    // Opens the editor for a new filter offering the message's sender or subject; on OK
    // the filter is added and saved. header and body hold the message's bytes, one per
    // character of the system code page. TRUE when a filter was added.
    static BOOL AddFilterFromMessage(const QString& from, const QString& subject, const QString& header,
                                     const QString& body, QWidget* parent = nullptr);
    // Opens the editor on filter index; TRUE when the user confirmed and the filter was
    // replaced and saved. An index outside the collection gives FALSE.
    static BOOL EditSpamFilter(int index, QWidget* parent = nullptr);
};
