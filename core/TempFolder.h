#pragma once

#include <QString>

// The folder for files only this user may see (the run's dump, the dumps made ahead): TEMP when
// set, else the system's temporary folder. A folder that others may write into without the sticky
// bit is refused, since anyone could rename or swap what is made there: then XDG_RUNTIME_DIR, else
// the user's cache folder (made when missing). The folder may not exist; making something in it
// then fails and says so.
QString privateTempFolder();

// True when others may write into the folder and its sticky bit is not set, so that they may also
// remove or rename what another user made there.
bool openToOthers(const QString& folder);
