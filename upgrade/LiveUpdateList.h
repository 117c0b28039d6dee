#pragma once
// The live-update list files: an INI text of a [COMMON] section (NO_OF_FILES and shared
// keys) and one [FILE_n] section per file. The published full list ("Live_update.dat2")
// also carries a banner and the end marker "**|EOF|**"; the installed and staged lists
// ("Live_update.dat") carry neither.
#include "upgrade/CUpdateData.h"

class IniProfile;
class QLabel;

namespace LiveUpdate {

// The sentence of the full list's banner and its last line: a text without both is no list.
inline constexpr char kListBannerSentence[] = "This is Calvoro live update file - please do not modify or delete it";
inline constexpr char kListEndMarker[] = "**|EOF|**";
// Upgrade's own live-update version: entries asking for a higher one are never offered.
inline constexpr LONG kLiveUpdateVersion = 8;

// Appends the entries of the list file that name a bare file and a plain folder path.
// TRUE when NO_OF_FILES is above 0, even if no entry was taken.
BOOL ReadLiveUpdateList(CUpdateDataArray& entries, const QString& file);
// Sets NO_OF_FILES and each entry's NAME, PATH and VERSION (with withFlags also
// COM_REG_IT and FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE) in the profile; other keys
// and sections stay.
void SetLiveUpdateListKeys(IniProfile& profile, const CUpdateDataArray& entries, BOOL withFlags);
// SetLiveUpdateListKeys on the file, which is then replaced whole; FALSE when it cannot be
// written.
BOOL WriteLiveUpdateList(const CUpdateDataArray& entries, const QString& file, BOOL withFlags);
// Brings the per-user "Live_update.dat2" up to date from the update site; TRUE when the
// local copy may be used. The transfer's status lines go to statusWindow when given.
BOOL RefreshLiveUpdateList(QLabel* statusWindow);

// A NAME taken from a list: one file name, no folder part.
bool IsBareFileName(const QString& name);
// A PATH taken from a list: "\" or "\" + plain folder names each followed by "\".
bool IsPlainFolderPath(const QString& path);
// A PREFERED_SERVER: an http or https scheme and a host, nothing after them.
bool IsWebServerRoot(const QString& root);

} // namespace LiveUpdate
