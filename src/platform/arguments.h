// The program's own arguments, console and window platform, the way the system has them.
#pragma once

#include <QStringList>

namespace velna {

// The arguments after the program's name. On Windows they come from the wide command line,
// so a file name in any script survives (argv holds the ANSI code page's idea of it);
// elsewhere from argv in the locale's encoding.
QStringList ProgramArguments(int argc, char** argv);

// velna.exe is a window program on Windows: started from a command prompt, its messages go
// nowhere unless it joins the prompt's console. Does that there (when stdout/stderr are not
// already redirected); nothing elsewhere.
void AttachToConsole();

// Chooses Qt's platform for work without a window, before the application object exists.
// On Linux the offscreen platform; on Windows the minimal one with the system's fonts (the
// offscreen platform there knows no font at all, so a figure would lose its text).
void UseHeadlessPlatform();

}  // namespace velna
