#pragma once

#include <QString>

// The folder for files only this user may see (the run's dump, the dumps made ahead): TEMP when
// set, else the system's temporary folder. It is taken only when no other user may rename or
// swap what is made there (see keepsOthersOut): else XDG_RUNTIME_DIR when that one does, else the
// user's cache folder (made when missing). A folder that is not there is taken as named: making
// something in it then fails and says so.
QString privateTempFolder();

// True when no user but this one and root may rename or remove what this user makes in the
// folder: the folder is ours and others may write into it only with its sticky bit set, or it
// is root's and sticky (as the system's /tmp is). The owner of a folder may rename anything in
// it, whatever its modes, so a folder of another user's is never one.
bool keepsOthersOut(const QString& folder);
