#pragma once
#include <QString>

// A save killed between writing its temporary file and renaming it leaves the temporary
// file beside path, named path + "." + six random letters and digits (a plain lower-case word is left alone). Removes such files when they
// are older than a minute (a save in progress in another run is younger); returns how
// many went.
int RemoveLeftoverSaveFiles(const QString &path);
