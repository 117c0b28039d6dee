#pragma once
// The steps of an update run: replacement files renamed into place, the link to the data
// folder, the staged files installed and the data folder handed to its user.
#include "install/admin/UpdateContext.h"

#include <QString>

// Deletes the marker "update_required" once every "*.UpDate" file of the install folder
// took its place; a partial failure keeps the marker.
void ApplyUpdateFiles(const UpdateContext& context);
// Replaces, in the folder and every sub-folder (no link followed), each file named
// "<name>.UpDate" into "<name>" by one rename, so the target is always the old or the new
// file whole. false when some file could not be renamed.
bool RenameUpdateFiles(const QString& folder);
// The link "<install>/Personal data [<user>]" to the data folder (language line 1556
// without ':'), made unless something of that name exists.
void CreatePersonalDataShortcut(const UpdateContext& context);
// Installs the files of the staged list. Each staged file is copied into a private folder
// and verified there against the publisher's signature; only then it goes beside its target
// under a temporary name and is renamed over it. An entry whose name or path leaves its
// folder, or whose signature is not valid, is skipped (its staged file deleted); a missing
// staged file or a target the user gives up on stops the run with the list kept. The list
// goes once every entry is done, and the staged files of the installed entries after it.
void InstallStagedUpdates(const UpdateContext& context);
// Brings the installed list (the data folder's for optional modules, the install folder's
// for package files) in step with an entry about to be installed: appended when missing,
// its version written unless the listed one is higher. false when the entry must not be
// installed (a higher listed version, or a list that cannot be written).
bool MergeInstalledListEntry(const UpdateContext& context, const QString& name, const QString& path, long version,
                             bool optional);
// true when the path is missing or can be written; else the file-error box with Abort,
// Retry (tests again) and Ignore (true).
bool ConfirmWritableTarget(const QString& path);
// Hands the data folder's files to the user when its path holds "Calvoro".
void GrantDataFolderAccess(const UpdateContext& context);
// Makes the user the owner of the folder and of everything in it, following no link and
// leaving files with other names (hard links) alone.
bool AddUserAccessToPath(const QString& path, const QString& user);
