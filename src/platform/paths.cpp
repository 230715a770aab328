#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velna {

namespace {

#ifdef Q_OS_WIN
// Windows names take either slash, and a drive ("C:") ends a folder part too: "C:a.ini" is
// a.ini in the current folder of drive C.
bool IsSeparator(QChar c) {
  return c == u'/' || c == u'\\';
}
qsizetype LastSeparator(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (IsSeparator(path[i]) || (i == 1 && path[i] == u':' && path[0].isLetter())) return i;
  return -1;
}
#else
// On Linux a backslash is an ordinary character of a name.
qsizetype LastSeparator(const QString& path) {
  return path.lastIndexOf(u'/');
}
#endif

// The position of the extension's ".": the last "." of the name, or -1 when it has none.
// As with the Windows routines these names come from, a name that is all extension
// (".ini") has an empty base name.
qsizetype ExtensionDot(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot > LastSeparator(path) ? dot : -1;
}

QChar Separator() {
#ifdef Q_OS_WIN
  return u'\\';
#else
  return u'/';
#endif
}

}  // namespace

QString ExecutablePath() {
  if (QCoreApplication::instance()) {
    const QString path = QCoreApplication::applicationFilePath();
    if (!path.isEmpty()) return NativePath(path);
  }
#ifdef Q_OS_WIN
  // Without an application object (tools, tests): the module's own file name.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return QString();
    if (n < buffer.size()) return QString::fromWCharArray(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
#else
  // Without an application object (tools, tests): the kernel's link to the running image.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#endif
}

QString NativePath(const QString& path) {
#ifdef Q_OS_WIN
  return QDir::toNativeSeparators(path);
#else
  return path;
#endif
}

QString LocalFilePath(const QUrl& url) {
  return url.isLocalFile() ? NativePath(url.toLocalFile()) : QString();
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
  if (sep == 0) return path.left(1);  // a file in the root keeps the root as folder
#ifdef Q_OS_WIN
  // The root of a drive keeps its separator ("C:\\"), a bare drive stays a drive ("C:").
  if (sep == 1 && path[1] == u':') return path.left(2);
  if (sep == 2 && path[1] == u':') return path.left(3);
#endif
  return path.left(sep);
}

QString ExtractFileExt(const QString& path) {
  const qsizetype dot = ExtensionDot(path);
  return dot < 0 ? QString() : path.mid(dot);
}

QString SettingsFolder() {
  return SettingsFolderFor(ExtractFileDir(ExecutablePath()));
}

namespace {

bool FolderIsWritable(const QString& dir) {
  if (dir.isEmpty()) return false;
#ifdef Q_OS_WIN
  // Windows reports a folder such as "Program Files" as writable unless it carries the
  // read-only attribute, whatever its access rights: only a real file tells.
  QTemporaryFile probe(dir + QStringLiteral("/velna-write-probe-XXXXXX"));
  return probe.open();
#else
  return QFileInfo(dir).isWritable();
#endif
}

}  // namespace

QString SettingsFolderFor(const QString& exeDir) {
  if (FolderIsWritable(exeDir)) return exeDir;
  // A system-wide install: the user's own configuration folder.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config/Velna");
  QDir().mkpath(folder);
  return NativePath(folder);
}

QString DefaultSettingsPath() {
  return SettingsFolder() + Separator() +
         ChangeFileExt(ExtractFileName(ExecutablePath()), QStringLiteral(".ini"));
}

QString ResolveSettingsPath(const QString& name) {
  if (name.isEmpty() || LastSeparator(name) >= 0) return name;
  return SettingsFolder() + Separator() + name;
}

}  // namespace velna
