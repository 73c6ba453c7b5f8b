#pragma once
#include <QIcon>

// The program's icon: from the desktop's icon theme by the application id (an
// installed Quillora puts it into hicolor), else the copy bundled in the program.
QIcon ApplicationIcon();
