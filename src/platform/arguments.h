// The program's own arguments and console, the way the system hands them over.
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

}  // namespace velna
