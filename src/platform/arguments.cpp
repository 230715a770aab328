/*
 * Arguments are decoded to Unicode, Qt's window platform is chosen through an environment
 * variable, and on Windows missing output streams are joined to the parent's console.
 */
#include "platform/arguments.h"

#include <QByteArray>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#endif

namespace velna {

QStringList ProgramArguments(int argc, char** argv) {
  QStringList arguments;
#ifdef Q_OS_WIN
  Q_UNUSED(argc);
  Q_UNUSED(argv);
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    for (int i = 1; i < count; ++i) arguments.append(QString::fromWCharArray(wide[i]));
    // The array and its strings are one block, so one LocalFree releases both; the loop has
    // already copied the texts.
    LocalFree(wide);
    return arguments;
  }
#endif
  // Windows gets here too when the wide command line could not be split.
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

void UseHeadlessPlatform() {
#ifdef Q_OS_WIN
  qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
#else
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

void AttachToConsole() {
#ifdef Q_OS_WIN
  auto missing = [](DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
  };
  const bool out = missing(STD_OUTPUT_HANDLE), err = missing(STD_ERROR_HANDLE);
  if (!out && !err) return;  // redirected to files or pipes: keep those
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Each stream is reopened only if missing: with stdout sent to a file, just stderr goes to the
  // console.
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (err) std::freopen("CONOUT$", "w", stderr);
#endif
}

}  // namespace velna
