// Velna: three-view distribution maps of plant records in Japan.
#include <QApplication>

#include "app/main_window.h"
#include "app/version.h"
#include "cli/command_line.h"
#include "platform/arguments.h"
#include "platform/clipboard_formats.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
  velna::Version = velna::ReadVersion();
  QStringList arguments = velna::ProgramArguments(argc, argv);
  // A figure made from a script needs no display: the offscreen platform is chosen before
  // the application object exists.
  const bool commandLine = velna::WantsCommandLine(arguments);
  if (commandLine) {
    velna::OffscreenForCommandLine();
    velna::AttachToConsole();
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velna"));
  // The application's title is "Velna for Windows", but no display name is set: the window
  // system would add it to every window's title (" バージョン情報 — Velna for Windows"). The
  // message boxes carry it as their title instead.
  velna::InstallFontSubstitutions();
  velna::InstallClipboardFormats();
  if (commandLine) return velna::RunCommandLine(arguments);

  // The window takes the arguments Qt leaves (its own, such as -platform, removed).
  arguments = QApplication::arguments();
  arguments.removeFirst();
  velna::TForm1 form(arguments);
  form.show();
  return app.exec();
}
