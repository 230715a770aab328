#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velna {

namespace {

// The position of the last "/" in path, or -1.
qsizetype LastSeparator(const QString& path) {
  return path.lastIndexOf(u'/');
}

// The position of the extension's ".": the last "." of the name, or -1 when it has none.
// As with the Windows routines these names come from, a name that is all extension
// (".ini") has an empty base name.
qsizetype ExtensionDot(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot > LastSeparator(path) ? dot : -1;
}

}  // namespace

QString ExecutablePath() {
  if (QCoreApplication::instance()) {
    const QString path = QCoreApplication::applicationFilePath();
    if (!path.isEmpty()) return path;
  }
  // Without an application object (tools, tests): the kernel's link to the running image.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ChangeFileExt(const QString& path, const QString& ext) {
  const qsizetype dot = ExtensionDot(path);
  return (dot < 0 ? path : path.left(dot)) + ext;
}

QString ExtractFileName(const QString& path) {
  return path.mid(LastSeparator(path) + 1);
}

QString ExtractFileDir(const QString& path) {
  const qsizetype sep = LastSeparator(path);
  if (sep < 0) return QString();
  if (sep == 0) return QStringLiteral("/");  // a file in the root keeps the root as folder
  return path.left(sep);
}

QString ExtractFileExt(const QString& path) {
  const qsizetype dot = ExtensionDot(path);
  return dot < 0 ? QString() : path.mid(dot);
}

QString SettingsFolder() {
  return SettingsFolderFor(ExtractFileDir(ExecutablePath()));
}

QString SettingsFolderFor(const QString& exeDir) {
  if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable()) return exeDir;
  // A system-wide install: the user's own configuration folder.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config/Velna");
  QDir().mkpath(folder);
  return folder;
}

QString DefaultSettingsPath() {
  return SettingsFolder() + u'/' +
         ChangeFileExt(ExtractFileName(ExecutablePath()), QStringLiteral(".ini"));
}

QString ResolveSettingsPath(const QString& name) {
  if (name.isEmpty() || name.contains(u'/')) return name;
  return SettingsFolder() + u'/' + name;
}

}  // namespace velna
