// File names and folders.
#pragma once

#include <QString>

class QUrl;

namespace velna {

// Names follow the system: on Windows "\\" and "/" both separate folders and a drive letter
// ("C:") starts a path; on Linux only "/" does. Paths the program makes or shows are in the
// system's own form (backslashes on Windows).
QString ExecutablePath();                 // full path of the running program
QString NativePath(const QString& path);  // Qt's "/" form to the system's
QString LocalFilePath(const QUrl& url);   // a dropped file's path (system form), or empty
QString ChangeFileExt(const QString& path, const QString& ext);  // ext with its ".", or empty
QString ExtractFileName(const QString& path);                    // name without folder
QString ExtractFileDir(const QString& path);                     // folder without the trailing "/"
QString ExtractFileExt(const QString& path);                     // ".ini", or empty

// The folder of the settings file beside the executable: the executable's folder when it
// can be written, else the user's configuration folder (created when missing).
QString SettingsFolder();
// The same choice for a given executable folder.
QString SettingsFolderFor(const QString& exeDir);
// The settings file beside the executable: <SettingsFolder()>/<executable name>.ini.
QString DefaultSettingsPath();
// A bare file name (no folder) is resolved in SettingsFolder(); any other path is kept.
QString ResolveSettingsPath(const QString& name);

}  // namespace velna
