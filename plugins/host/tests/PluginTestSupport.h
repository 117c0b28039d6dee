#pragma once
// What the plug-in tests share: the language lines of the test plug-ins' names, the user's
// plug-ins folder filled with the test libraries, their values under PluginsToLoad and the
// record of the calls the recording plug-ins receive.
#include <QString>
#include <QStringList>

class IDialogPresenter;

namespace PluginTest {
// The English language file plus the names of the test plug-ins (lines 9990-9995).
void LoadLanguage();
// For a test of the program's windows: the language, the presenter that answers the boxes,
// no access password, and Reset.
void PrepareProgram(IDialogPresenter& presenter);
// An empty plug-ins folder and no values under PluginsToLoad.
void Reset();
// Copies the library into the plug-ins folder under its own name or the given one; the path.
QString Install(const char* library, const QString& name = QString());
void Enable(const QString& fileName);
// A folder that holds the test calendar library, or an empty one: where the calendar is
// taken from.
QString ProgramFolder(bool withCalendar);
// The calls recorded since the last ClearCalls, of every recording plug-in or of one.
QStringList Calls(const QString& tag = QString());
void ClearCalls();
} // namespace PluginTest
